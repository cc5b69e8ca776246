#include "lettrun/batch.h"

#include "common/core/win_sub.h"
#include "lettrun/print_environment.h"
#include "platform/special_folder.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDate>
#include <QFile>
#include <QLocale>

#include <exception>
#include <filesystem>
#include <ostream>

namespace lettrun {

namespace {

std::string Bytes(const QString& s) {
    return QFile::encodeName(s).toStdString();
}

// Messages go to stderr; notices and events have nothing to show.
class BatchPrintEnvironment : public PrinterPrintEnvironment {
public:
    BatchPrintEnvironment(PrinterChoice choice, std::ostream& err)
        : PrinterPrintEnvironment(std::move(choice)), err_(err) {}
    void SetProgress(int) override {}
    void ShowError(const std::string& message, int, int) override {
        err_ << message << '\n' << std::flush;
    }
    void ShowNotice(const Notice&) override {}
    void CloseNotice() override {}
    void ProcessEvents() override {}

private:
    std::ostream& err_;
};

bool ParseInt(const QString& text, int low, int high, int& value) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    if (!ok || v < low || v > high) return false;
    value = v;
    return true;
}

}  // namespace

bool IsBatchCall(const std::vector<std::string>& args) {
    for (const std::string& a : args) {
        if (a == "--") break;
        if (a == "--print" || a == "--help" || a == "-h" || a == "--version" || a == "-v")
            return true;
    }
    return false;
}

int RunBatch(int argc, char** argv, const std::string& settingsFile, std::ostream& out,
             std::ostream& err) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Druckt Textdateien ohne Fenster: jede gefundene Datei wird ein Dokument auf dem "
        "Drucker \"PDF\" (eine Datei <Name>.pdf im PDF-Verzeichnis) oder einer CUPS-"
        "Warteschlange. Ausgelassene Optionen nehmen die Werte aus lettrun.ini im "
        "Dokumente-Ordner, die nur gelesen wird. Rückgabewert: 0 alles gedruckt, 1 ein "
        "Dokument scheiterte oder eine Datei wurde nicht gefunden, 2 falscher Aufruf."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption print(QStringLiteral("print"), QStringLiteral("ohne Fenster drucken"));
    const QCommandLineOption pdfDir(QStringLiteral("pdf-dir"),
                                    QStringLiteral("Verzeichnis der PDF-Dateien"),
                                    QStringLiteral("DIR"));
    const QCommandLineOption printer(
        QStringLiteral("printer"), QStringLiteral("CUPS-Warteschlange (sonst der Drucker \"PDF\")"),
        QStringLiteral("NAME"));
    const QCommandLineOption layout(QStringLiteral("layout"),
                                    QStringLiteral("0 ohne Kopf, 1 mit Kopf, 2 nur Seitenzahl"),
                                    QStringLiteral("0|1|2"));
    const QCommandLineOption charset(QStringLiteral("charset"),
                                     QStringLiteral("0 Windows, 1 DOS, 2 UTF-8"),
                                     QStringLiteral("0|1|2"));
    const QCommandLineOption tab(QStringLiteral("tab"), QStringLiteral("Tabweite"),
                                 QStringLiteral("N"));
    const QCommandLineOption font(QStringLiteral("font"), QStringLiteral("Druckfont"),
                                  QStringLiteral("NAME"));
    const QCommandLineOption size(QStringLiteral("size"), QStringLiteral("Schriftgröße in pt"),
                                  QStringLiteral("PT"));
    const QCommandLineOption orientation(QStringLiteral("orientation"),
                                         QStringLiteral("0 Hochformat, 1 Querformat"),
                                         QStringLiteral("0|1"));
    const QCommandLineOption dir(QStringLiteral("dir"),
                                 QStringLiteral("Verzeichnis der Muster (sonst das aktuelle)"),
                                 QStringLiteral("DIR"));
    parser.addOptions({print, pdfDir, printer, layout, charset, tab, font, size, orientation, dir});
    parser.addPositionalArgument(QStringLiteral("MUSTER"), QStringLiteral("Dateinamen mit * und ?"),
                                 QStringLiteral("MUSTER..."));
    QStringList args;
    for (int i = 0; i < argc; ++i) args << QString::fromLocal8Bit(argv[i]);
    const auto wrong = [&](const QString& what) {
        err << "lettrun: " << what.toStdString() << '\n';
        return kExitWrongCall;
    };
    if (!parser.parse(args)) return wrong(parser.errorText());
    if (parser.isSet(help)) {
        out << parser.helpText().toStdString();
        return kExitOk;
    }
    if (parser.isSet(version)) {
        out << "lettrun " << QCoreApplication::applicationVersion().toStdString() << '\n';
        return kExitOk;
    }
    if (!parser.isSet(print)) return wrong(QStringLiteral("ohne Fenster druckt nur --print"));

    Config config = ReadConfig(settingsFile);
    if (!config.problem.empty()) err << "lettrun: " << config.problem << '\n';
    int value = 0;
    if (parser.isSet(layout)) {
        if (!ParseInt(parser.value(layout), 0, 2, value))
            return wrong(QStringLiteral("--layout erwartet 0, 1 oder 2"));
        config.layout = value;
    }
    if (parser.isSet(charset)) {
        if (!ParseInt(parser.value(charset), 0, 2, value))
            return wrong(QStringLiteral("--charset erwartet 0, 1 oder 2"));
        config.charset = value;
    }
    if (parser.isSet(tab)) {
        if (!ParseInt(parser.value(tab), -1000000, 1000000, value))
            return wrong(QStringLiteral("--tab erwartet eine ganze Zahl"));
        config.tabSpace = value;
    }
    if (parser.isSet(size)) {
        if (!ParseInt(parser.value(size), 1, 1000, value))
            return wrong(QStringLiteral("--size erwartet eine Zahl von 1 bis 1000"));
        config.fontSize = value;
    }
    if (parser.isSet(orientation)) {
        if (!ParseInt(parser.value(orientation), 0, 1, value))
            return wrong(QStringLiteral("--orientation erwartet 0 oder 1"));
        config.orientation = value;
    }
    if (parser.isSet(font)) config.font = Bytes(parser.value(font));
    const QStringList patterns = parser.positionalArguments();
    if (patterns.isEmpty()) return wrong(QStringLiteral("keine Datei angegeben"));

    PrinterChoice choice;
    choice.printer =
        parser.isSet(printer) ? parser.value(printer) : QString::fromLatin1(kPdfPrinter);
    choice.orientation = config.orientation;
    choice.pdfDir = parser.isSet(pdfDir) ? Bytes(parser.value(pdfDir)) : config.pdfDir;
    if (choice.pdfDir.empty()) choice.pdfDir = platform::SpecialFolderPath(5);
    choice.font = PrintFont(config);
    if (choice.printer != QLatin1String(kPdfPrinter) && !PrinterNames().contains(choice.printer))
        return wrong(QStringLiteral("Drucker \"%1\" gibt es nicht").arg(choice.printer));

    PrintRequest request = MakeRequest(config, choice.printer);
    for (const QString& p : patterns) request.patterns.push_back(Bytes(p));
    std::error_code ec;
    request.directory =
        parser.isSet(dir) ? Bytes(parser.value(dir)) : std::filesystem::current_path(ec).string();
    BatchPrintEnvironment env(choice, err);
    try {
        const PrintOutcome outcome = RunPrintLoop(request, env);
        return outcome.missingFiles > 0 || outcome.missingPatterns > 0 ? kExitFailed : kExitOk;
    } catch (const std::exception& e) {
        err << e.what() << '\n' << std::flush;
        return kExitFailed;
    }
}

}  // namespace lettrun
