/*
 * Lists the printers and turns a text file into one document, either a PDF in a chosen folder or a
 * job on a print queue. A document runs from Begin to End or Abort and is held in doc_ meanwhile,
 * so there is at most one at a time. The canvas Begin returns belongs to that document and goes
 * with it. A PDF grows under a temporary name and gets its final one in End, so no half-written
 * file appears under that name.
 */
#include "lettrun/printers.h"

#include "common/core/win_sub.h"
#include "common/print/output.h"
#include "lettrun/qt_canvas.h"
#include "platform/io_error.h"

#include <QFile>
#include <QPageLayout>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>
#include <QPrinterInfo>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>

namespace lettrun {

namespace {

QString Qs(const std::string& bytes) {
    return QFile::decodeName(QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
}

QPageLayout::Orientation ToQt(int orientation) {
    return orientation == 0 ? QPageLayout::Portrait : QPageLayout::Landscape;
}

}  // namespace

QStringList PrinterNames() {
    QStringList names{QString::fromLatin1(kPdfPrinter)};
    for (const QString& name : QPrinterInfo::availablePrinterNames()) {
        // A queue with the PDF entry's own name could not be told apart from it, since the choice
        // goes by name.
        if (name != QLatin1String(kPdfPrinter)) names << name;
    }
    return names;
}

// Falls back to index 0, the PDF entry in the list from PrinterNames, when there is no default
// printer or the list lacks it.
int DefaultPrinterIndex(const QStringList& names) {
    const QString def = QPrinterInfo::defaultPrinterName();
    const int i = def.isEmpty() ? -1 : static_cast<int>(names.indexOf(def));
    return i < 0 ? 0 : i;
}

// Returns width and height in cm. The PDF entry is a full A4 sheet, matching the zero margins set
// in Begin; a queue reports its printable rectangle in millimetres, so 190 mm becomes 19.0. A side
// that is not positive is replaced by 28.0 or 20.0.
std::pair<double, double> GetPaperSize(const QString& printer, int orientation) {
    double w = 0, h = 0;
    if (printer == QLatin1String(kPdfPrinter)) {
        w = orientation == 0 ? 21.0 : 29.7;
        h = orientation == 0 ? 29.7 : 21.0;
    } else {
        QPrinter p(QPrinterInfo::printerInfo(printer), QPrinter::HighResolution);
        p.setPageOrientation(ToQt(orientation));
        const QRectF r = p.pageRect(QPrinter::Millimeter);
        w = r.width() / 10;
        h = r.height() / 10;
    }
    return {w > 0 ? w : 28.0, h > 0 ? h : 20.0};
}

// Keeps the text file's extension: "/a/brief.txt" gives "brief.txt.pdf" in the folder.
std::string PdfFileName(const std::string& pdfDir, const std::string& textPath) {
    const std::size_t slash = textPath.rfind(common::PathDelim);
    const std::string name = slash == std::string::npos ? textPath : textPath.substr(slash + 1);
    return common::AddBackslash(pdfDir) + name + ".pdf";
}

// Cuts four characters unchecked, so the name must end in ".pdf": "brief.txt.pdf" with 2 gives
// "brief.txt (2).pdf".
std::string NumberedPdfFileName(const std::string& pdfName, int n) {
    const std::string stem = pdfName.substr(0, pdfName.size() - 4);  // without ".pdf"
    return stem + " (" + std::to_string(n) + ").pdf";
}

struct DocumentPrinter::Document {
    // "PDF": the writer on a temporary file in the folder, renamed when complete.
    std::string finalName, tempName;
    int fd = -1;
    std::unique_ptr<QFile> file;
    std::unique_ptr<QPdfWriter> pdf;
    // A CUPS queue.
    std::unique_ptr<QPrinter> printer;
    // Declared after the devices, so it is destroyed before the one it paints on.
    QPainter painter;
    std::unique_ptr<QtPageCanvas> canvas;

    // Works from the user down to the used: painter, canvas, writer, file, descriptor, then the
    // temporary file. Each step checks or clears its member, so a half-built document can be
    // dropped too.
    void Drop() noexcept {
        if (painter.isActive()) painter.end();
        canvas.reset();
        pdf.reset();
        if (file) file->close();
        file.reset();
        if (fd >= 0) ::close(fd);
        fd = -1;
        if (!tempName.empty()) ::unlink(tempName.c_str());
        tempName.clear();
    }
};

DocumentPrinter::DocumentPrinter(PrinterChoice choice) : choice_(std::move(choice)) {}

DocumentPrinter::~DocumentPrinter() {
    Abort();
}

PageCanvas& DocumentPrinter::Begin(const std::string& textPath) {
    Abort();
    auto doc = std::make_unique<Document>();
    const QString title = Qs(textPath);
    if (choice_.printer == QLatin1String(kPdfPrinter)) {
        doc->finalName = PdfFileName(choice_.pdfDir, textPath);
        // Files of the same name from different directories would overwrite each other within a
        // run, so the second gets " (2)", the third " (3)".
        for (int n = 2; pdfsOfRun_.contains(doc->finalName); ++n)
            doc->finalName = NumberedPdfFileName(PdfFileName(choice_.pdfDir, textPath), n);
        pdfsOfRun_.insert(doc->finalName);
        std::string temp = common::AddBackslash(choice_.pdfDir) + ".lettrun-XXXXXX";
        // Replaces the X's in temp with the name really used. The file lies in the target folder
        // so that the later rename stays within one file system.
        doc->fd = ::mkostemp(temp.data(), O_CLOEXEC);
        if (doc->fd < 0) {
            const int code = errno;
            throw platform::InOutError(
                code, doc->finalName,
                doc->finalName + " lässt sich nicht anlegen: " +
                    common::print::SystemErrorText(code, platform::Language::German));
        }
        doc->tempName = temp;
        ::fchmod(
            doc->fd, 0644 & ~[] {
                // The umask can be read only by setting it, so it is put back at once. mkostemp
                // creates the file for its owner alone; with a umask of 027 the mode becomes 0640.
                const mode_t m = ::umask(0);
                ::umask(m);
                return m;
            }());
        doc->file = std::make_unique<QFile>();
        // The descriptor stays with the Document, because End still needs it for fsync after the
        // QFile is closed.
        if (!doc->file->open(doc->fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle)) {
            doc->Drop();
            throw platform::InOutError(EIO, doc->finalName, "create " + doc->finalName);
        }
        doc->pdf = std::make_unique<QPdfWriter>(doc->file.get());
        doc->pdf->setResolution(1200);
        doc->pdf->setTitle(title);
        doc->pdf->setCreator(QStringLiteral("Lettrun"));
        doc->pdf->setPageLayout(QPageLayout(QPageSize(QPageSize::A4), ToQt(choice_.orientation),
                                            QMarginsF(0, 0, 0, 0)));
        if (!doc->painter.begin(doc->pdf.get())) {
            // Document has no destructor that closes the descriptor or removes the temporary file,
            // so a failure here must call Drop.
            doc->Drop();
            throw platform::InOutError(EIO, doc->finalName, "write " + doc->finalName);
        }
        doc->canvas = std::make_unique<QtPageCanvas>(doc->painter, *doc->pdf, choice_.font);
    } else {
        const QPrinterInfo info = QPrinterInfo::printerInfo(choice_.printer);
        if (info.isNull()) {
            throw std::runtime_error("Drucker \"" + choice_.printer.toStdString() +
                                     "\" nicht gefunden!");
        }
        doc->printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
        doc->printer->setPageOrientation(ToQt(choice_.orientation));
        doc->printer->setDocName(title);
        // Puts the origin at the corner of the printable area, the same area GetPaperSize
        // measures.
        doc->printer->setFullPage(false);
        if (!doc->painter.begin(doc->printer.get())) {
            throw std::runtime_error("Drucker \"" + choice_.printer.toStdString() +
                                     "\" druckt nicht");
        }
        doc->canvas = std::make_unique<QtPageCanvas>(doc->painter, *doc->printer, choice_.font);
    }
    // Stored only once complete, so a Begin that throws leaves no current document.
    doc_ = std::move(doc);
    return *doc_->canvas;
}

// Takes the document out of doc_ first, so a throw leaves nothing for a later Abort. The painter
// must end before the writer goes, and both before the flush, or the end of the PDF would be
// missing.
void DocumentPrinter::End() {
    if (!doc_) return;
    std::unique_ptr<Document> doc = std::move(doc_);
    doc->canvas.reset();
    const bool ended = doc->painter.end();
    if (doc->printer) {
        if (!ended || doc->printer->printerState() == QPrinter::Error) {
            throw std::runtime_error("Drucker \"" + choice_.printer.toStdString() +
                                     "\": Dokument nicht gedruckt");
        }
        return;
    }
    doc->pdf.reset();
    // Cleared so that an older error is not reported; if the write fails without setting errno,
    // EIO stands in.
    errno = 0;
    const bool written = ended && doc->file->flush() && doc->file->error() == QFile::NoError;
    doc->file->close();
    int err = written ? 0 : (errno != 0 ? errno : EIO);
    // What the system still holds in its cache may fail to reach the disk; it says so here.
    if (err == 0 && ::fsync(doc->fd) != 0) err = errno;
    // The first error found is the one kept. The descriptor counts as gone even if close fails, so
    // Drop won't close it again.
    if (::close(doc->fd) != 0 && err == 0) err = errno;
    doc->fd = -1;
    // Reached only when all writing succeeded; it replaces an existing file of that name in one
    // step.
    if (err == 0 && std::rename(doc->tempName.c_str(), doc->finalName.c_str()) != 0) err = errno;
    if (err != 0) {
        doc->Drop();
        throw platform::InOutError(
            err, doc->finalName,
            "Fehler beim Schreiben nach " + doc->finalName + ": " +
                common::print::SystemErrorText(err, platform::Language::German));
    }
    doc->tempName.clear();
    lastPdf_ = doc->finalName;
}

void DocumentPrinter::Abort() noexcept {
    if (doc_) doc_->Drop();
    doc_.reset();
}

}  // namespace lettrun
