/*
 * Connects the print loop to the file search and to the DocumentPrinter, and turns stored settings
 * into a PrintRequest. The document calls are passed straight on, so their order and their
 * exceptions are those of the printer.
 */
#include "lettrun/print_environment.h"

#include "platform/dir_search.h"

#include <QDate>
#include <QFile>
#include <QLocale>

namespace lettrun {

std::vector<std::string> PrinterPrintEnvironment::FindFiles(const std::string& pattern) {
    return platform::FindFiles(pattern);
}

PageCanvas& PrinterPrintEnvironment::BeginDocument(const std::string& path) {
    return printer_.Begin(path);
}

void PrinterPrintEnvironment::EndDocument() {
    printer_.End();
}

void PrinterPrintEnvironment::AbortDocument() noexcept {
    printer_.Abort();
}

QFont PrintFont(const Config& config) {
    QFont font(QFile::decodeName(config.font.c_str()));
    // QFont takes only point sizes above 0, so 0 or less becomes 10.
    font.setPointSize(config.fontSize > 0 ? config.fontSize : 10);
    return font;
}

PrintRequest MakeRequest(const Config& config, const QString& printer) {
    PrintRequest r;
    r.orientation = config.orientation;
    r.paperFeed = config.topLine;
    r.printerName = QFile::encodeName(printer).toStdString();
    LayoutOptions& o = r.layout;
    o.layout = config.layout;
    o.charset = config.charset;
    o.tabWidth = config.tabSpace;
    o.fontSize = config.fontSize;
    // Left as stored, because the run shifts them by paperFeed itself; correcting them here would
    // apply the feed twice.
    o.margins = config.MarginsFor(config.orientation);
    const auto [w, h] = GetPaperSize(printer, config.orientation);
    o.paperWidth = w;
    o.paperHeight = h;
    o.date = QLocale::system().toString(QDate::currentDate(), QLocale::ShortFormat).toStdString();
    return r;
}

}  // namespace lettrun
