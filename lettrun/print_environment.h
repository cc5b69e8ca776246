// The print loop's environment on real printers: files found in the file system, documents
// on the chosen printer. The window and the batch mode add how they show notices and
// messages.
#pragma once

#include "lettrun/print_loop.h"
#include "lettrun/printers.h"
#include "lettrun/settings.h"

#include <QFont>

namespace lettrun {

class PrinterPrintEnvironment : public PrintEnvironment {
public:
    explicit PrinterPrintEnvironment(PrinterChoice choice) : printer_(std::move(choice)) {}

    std::vector<std::string> FindFiles(const std::string& pattern) override;
    PageCanvas& BeginDocument(const std::string& path) override;
    void EndDocument() override;
    void AbortDocument() noexcept override;

    const DocumentPrinter& Printer() const { return printer_; }

private:
    DocumentPrinter printer_;
};

// The print font of the settings (its size is set by the layout).
QFont PrintFont(const Config& config);

// The request the settings make for `printer`: layout, character set, tabs, font size, the
// margins of the orientation, the paper feed, the printable area of the printer in that
// orientation and today's date in the user's short form.
PrintRequest MakeRequest(const Config& config, const QString& printer);

}  // namespace lettrun
