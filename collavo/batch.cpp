/*
 * Runs Collavo without its window: the arguments become a BatchCall, and BatchMain answers it or
 * prints one sheet and returns the exit status. ParseCommandLine comes first and touches no files.
 * BatchMain then settles calls that need no printing, reads the settings and hands over to
 * RunBatch, which checks and loads the sheet, lets BatchTarget choose the output and prints.
 * Errors while printing go to the error stream as text.
 */
#include "collavo/batch.h"
#include "collavo/version.h"

#include "collavo/print_sheet.h"
#include "collavo/sheet_file.h"
#include "platform/command_line.h"
#include "platform/profile_file.h"

#include <sys/stat.h>

#include <exception>
#include <filesystem>
#include <ostream>

namespace collavo {

namespace {

const auto Wrong = platform::WrongCall<BatchCall>;

// Keeps only a reference, so the stream must outlive this object. Each message is flushed at once.
class StreamMessages : public SheetMessages {
public:
    explicit StreamMessages(std::ostream& err) : err_(err) {}
    void ShowError(const std::string& message) override { err_ << message << '\n' << std::flush; }

private:
    std::ostream& err_;
};

}  // namespace

// Checks run from general to specific, and the first failure decides the message. Without --print
// the result is a call for the window with at most one sheet to open: "a.kvd b.kvd" is refused,
// naming b.kvd.
BatchCall ParseCommandLine(const std::vector<std::string>& args) {
    const platform::ScannedCommandLine scanned = platform::ScanCommandLine(
        args, {{"print", true}, {"output", true}}, platform::Language::German);
    if (!scanned.Ok()) return Wrong(scanned.error);
    BatchCall call;
    // Help and version are taken before the option rules below, so they work without --print.
    if (platform::TakeHelpOrVersion(scanned, call)) return call;
    if (!scanned.Has("print")) {
        if (scanned.Has("output")) return Wrong("--output gilt nur mit --print (siehe --help)");
        if (scanned.positional.size() > 1)
            return Wrong("unerwartetes Argument \"" + scanned.positional[1] + "\"");
        if (!scanned.positional.empty()) call.open = scanned.positional.front();
        return call;  // the window
    }
    // With --print the sheet is the option's value, so even one free argument is refused.
    if (!scanned.positional.empty())
        return Wrong("unerwartetes Argument \"" + scanned.positional.front() + "\"");
    call.sheetFile = scanned.Value("print").value_or("");
    if (call.sheetFile.empty()) return Wrong("--print braucht eine Blattdatei");
    // Stays empty when --output is missing, which BatchTarget reads as "use the settings"; an
    // option given with an empty name is an error instead.
    call.output = scanned.Value("output");
    if (call.output && call.output->empty()) return Wrong("--output braucht einen Dateinamen");
    call.mode = BatchCall::Mode::Print;
    return call;
}

// Plain text that nothing ties to the code: a change to the option rules or exit statuses has to
// be repeated here.
std::string HelpText() {
    return "Aufruf: collavo --print BLATT.kvd [--output DATEI]\n"
           "       collavo --help | --version\n"
           "       collavo [BLATT.kvd]          (das Fenster, mit dem Blatt)\n"
           "\n"
           "Schreibt das Blatt aus BLATT.kvd ohne Fenster als einen PostScript-Druckauftrag.\n"
           "\n"
           "  --print BLATT.kvd  die Blattdatei\n"
           "  --output DATEI     Ausgabedatei (relativ zum aktuellen Verzeichnis);\n"
           "                     LPT1 bis LPT4 wählen einen Port\n"
           "\n"
           "Ohne --output gelten Printer und PrintFile aus collavo.INI im Dokumentenordner\n"
           "(Abschnitt [Config]; eine Datei dort liegt in WorkDir); die Datei wird nur gelesen.\n"
           "Die Ports stehen im Abschnitt [Ports] von ports.ini im Ordner print-suite der\n"
           "Benutzerkonfiguration (~/.config): LPT1 bis LPT4 = Gerätepfad (vorgegeben\n"
           "/dev/lp0 bis /dev/lp3) oder |Programm Argumente (ohne Shell gestartet).\n"
           "\n"
           "Meldungen gehen nach stderr. Rückgabewert: 0 gedruckt, 1 der Auftrag scheiterte\n"
           "oder eine Datei wurde nicht gefunden, 2 falscher Aufruf.\n";
}

// A given --output replaces both printer and file from the settings; the two sources are never
// mixed. Only the settings path sets fromSettings.
common::print::OutputTarget BatchTarget(const BatchCall& call, const Config& config,
                                        const std::string& currentDir,
                                        const std::string& settingsFile) {
    common::print::OutputTarget t;
    if (call.output) {
        t = common::print::NamedOutput(*call.output, currentDir);
    } else {
        t.printer = config.printer;
        t.file = PrintFileName(config.workDir, config.printFile);
        t.fromSettings = true;
    }
    // Applies to both branches, so the settings file is listed whichever way the output was
    // chosen.
    t.protectedFiles = {settingsFile};
    return t;
}

int RunBatch(const BatchCall& call, const Config& config, const std::string& currentDir,
             const std::string& settingsFile, TextMeasure& measure, std::ostream& err,
             const std::string& portsDir) {
    StreamMessages messages(err);
    // A sheet file that is not there or cannot be read would load as an empty sheet; a batch
    // run says why.
    const std::string problem = SheetFileProblem(call.sheetFile, call.sheetFile);
    if (!problem.empty()) {
        messages.ShowError(problem);
        return platform::ToStatus(platform::ExitCode::Failed);
    }
    Sheet sheet;
    sheet.DefaultFont = config.defaultFont;
    LoadSheet(sheet, call.sheetFile, measure);
    common::print::OutputTarget target = BatchTarget(call, config, currentDir, settingsFile);
    target.portsDir = portsDir;
    // An exception from PrintSheet ends as a message and the Failed status; a plain false gives
    // the same status with no further message from here.
    try {
        return PrintSheet(sheet, target, messages) ? platform::ToStatus(platform::ExitCode::Done)
                                                   : platform::ToStatus(platform::ExitCode::Failed);
    } catch (const std::exception& e) {
        messages.ShowError(e.what());
        return platform::ToStatus(platform::ExitCode::Failed);
    }
}

int BatchMain(const BatchCall& call, const std::string& settingsFile,
              const std::string& documentsDir, TextMeasure& measure, std::ostream& out,
              std::ostream& err) {
    // A status here means the call is already answered, and no settings or sheet are read.
    if (const auto status = platform::AnswerCall(call, "collavo", kVersion, HelpText(), out, err))
        return *status;
    // ParseCommandLine accepts a call without --print, as it is valid for the window; it is turned
    // down only here.
    if (call.mode == BatchCall::Mode::Window) {
        err << "collavo: ohne Fenster druckt nur --print (siehe --help)\n";
        return platform::ToStatus(platform::ExitCode::WrongCall);
    }
    // The error_code overload does not throw for a vanished directory: cwd is then empty.
    std::error_code ec;
    const std::string cwd = std::filesystem::current_path(ec).string();
    return RunBatch(call, ReadConfig(settingsFile, documentsDir), cwd, settingsFile, measure, err);
}

}  // namespace collavo
