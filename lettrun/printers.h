// The printers of Lettrun: the CUPS queues and a printer of its own, "PDF", that writes each
// document as "<text file name>.pdf" into a folder. A document goes to its final name only
// when it was written completely.
#pragma once

#include "lettrun/page_layout.h"

#include <QFont>
#include <QStringList>

#include <memory>
#include <set>
#include <string>
#include <utility>

namespace lettrun {

inline constexpr const char* kPdfPrinter = "PDF";

// The printers to choose from: "PDF" first (its index never changes), then the CUPS queues.
QStringList PrinterNames();
// The index in PrinterNames() of the system's default queue, or of "PDF" when there is none.
int DefaultPrinterIndex(const QStringList& names);

// The printable area of `printer` in `orientation` (0 portrait, 1 landscape) in cm. "PDF"
// prints on the whole A4 sheet. A size the printer does not tell gives 28.0 wide or 20.0 high.
std::pair<double, double> GetPaperSize(const QString& printer, int orientation);

// The file a text file prints to on the "PDF" printer.
std::string PdfFileName(const std::string& pdfDir, const std::string& textPath);
// The n-th document (from 2) of that name within one run: "<name>.pdf" becomes
// "<name> (n).pdf", so texts of the same name from different folders do not overwrite each
// other.
std::string NumberedPdfFileName(const std::string& pdfName, int n);

struct PrinterChoice {
    QString printer = kPdfPrinter;
    int orientation = 1;
    std::string pdfDir;  // for "PDF"
    QFont font;          // the print font; its size is set by the layout
};

// One document at a time on the chosen printer; one printer for one run. On "PDF" every
// document of the run gets a file of its own.
class DocumentPrinter {
public:
    explicit DocumentPrinter(PrinterChoice choice);
    ~DocumentPrinter();
    DocumentPrinter(const DocumentPrinter&) = delete;
    DocumentPrinter& operator=(const DocumentPrinter&) = delete;

    // Raises platform::InOutError (PDF) or std::runtime_error (printer) when the document
    // cannot be begun.
    PageCanvas& Begin(const std::string& textPath);
    // Raises when the document could not be completed; for "PDF" no file is then left.
    void End();
    void Abort() noexcept;

    // The file the last "PDF" document went to.
    const std::string& LastPdf() const { return lastPdf_; }

private:
    struct Document;
    PrinterChoice choice_;
    std::unique_ptr<Document> doc_;
    std::string lastPdf_;
    std::set<std::string> pdfsOfRun_;  // the files this run has begun
};

}  // namespace lettrun
