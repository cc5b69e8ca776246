/*
 * Turns a command line into one print run without a window, and its result into an exit status.
 * BatchMain drives it: ParseCommandLine fills a BatchCall; help, version, wrong calls and calls
 * for the window end early, and the rest go to RunBatch with the settings read from the file.
 * RunBatch checks those settings, has MakeRequest merge them with the options and passes the
 * request to the print loop. Messages go to the err stream.
 */
#include "dorrith/batch.h"
#include "dorrith/version.h"

#include "common/core/win_sub.h"
#include "common/print/output.h"
#include "platform/command_line.h"

#include <exception>
#include <filesystem>
#include <ostream>

namespace dorrith {

namespace {

const auto Wrong = platform::WrongCall<BatchCall>;

}  // namespace

// Option values are checked before help and version are looked for, so "--copies 0 --help" is
// reported as a wrong call. Print mode is set only as the last step, after the checks have passed.
BatchCall ParseCommandLine(const std::vector<std::string>& args) {
    BatchCall call;
    if (args.empty()) return call;
    const platform::ScannedCommandLine scanned =
        platform::ScanCommandLine(args,
                                  {{"print", false},
                                   {"two-up", false},
                                   {"duplex", false},
                                   {"output", true},
                                   {"copies", true},
                                   {"dir", true}},
                                  platform::Language::German);
    if (!scanned.Ok()) return Wrong(scanned.error);
    call.patterns = scanned.positional;
    call.twoUp = scanned.Has("two-up");
    call.duplex = scanned.Has("duplex");
    if (const auto output = scanned.Value("output")) {
        if (output->empty()) return Wrong("--output braucht einen Dateinamen");
        call.output = *output;
    }
    call.dir = scanned.Value("dir");
    if (const auto copies = scanned.Value("copies")) {
        const std::optional<int> n = platform::NumberInRange(*copies, 1, 255);
        if (!n)
            return Wrong("--copies erwartet eine Zahl von 1 bis 255, nicht \"" + *copies + "\"");
        call.copies = *n;
    }
    if (platform::TakeHelpOrVersion(scanned, call)) return call;
    // An assignment inside the condition: a lone file goes into open, and patterns is emptied
    // because the name was scanned as a positional argument too. This returns before the check for
    // --print.
    if ((call.open = scanned.LoneFile())) {
        call.patterns.clear();
        return call;
    }
    if (!scanned.Has("print")) return Wrong("ohne Fenster druckt nur --print (siehe --help)");
    if (call.patterns.empty()) return Wrong("keine Datei angegeben");
    call.mode = BatchCall::Mode::Print;
    return call;
}

// Options can only switch two-up and duplex on: a setting of 1 cannot be turned off from the
// command line. Printer and print file are taken as a pair, both from --output or both from the
// settings, so a port from one is not mixed with a file name from the other.
PrintRequest MakeRequest(const BatchCall& call, const Config& config, const std::string& currentDir,
                         const std::string& settingsFile) {
    PrintRequest r;
    if (!settingsFile.empty()) r.protectedFiles.push_back(settingsFile);
    // The patterns become one list with ';' between them and none at the end: "a.ps" and "b*.eps"
    // give "a.ps;b*.eps".
    for (std::size_t i = 0; i < call.patterns.size(); ++i) {
        if (i > 0) r.fileList += ';';
        r.fileList += call.patterns[i];
    }
    r.directory = call.dir.value_or(std::string());
    if (call.output) {
        // Relative to where the command was given, not to --dir.
        const common::print::OutputTarget named =
            common::print::NamedOutput(*call.output, currentDir);
        r.printer = named.printer;
        r.printFile = named.file;
    } else {
        r.printer = config.printer;
        r.printFile = config.printFile;
        r.printFileFromSettings = true;
    }
    r.copies = call.copies;
    r.layout = call.twoUp ? 1 : config.layout;
    r.duplex = call.duplex ? 1 : config.duplex;
    r.paperWidth = config.paperWidth;
    r.paperHeight = config.paperHeight;
    return r;
}

// The limits named here repeat those in ParseCommandLine, such as 1 to 255 for --copies, and have
// to change together with them.
std::string HelpText() {
    return "Aufruf: dorrith --print [--output DATEI] [--two-up] [--duplex] [--copies N]\n"
           "                [--dir VERZEICHNIS] MUSTER...\n"
           "       dorrith [DATEI]\n"
           "       dorrith --help | --version\n"
           "\n"
           "Schickt PostScript-Dateien ohne Fenster unverändert an einen Drucker-Port oder in\n"
           "eine Datei: jede gefundene Datei wird ein Druckauftrag, alle Aufträge gehen in eine\n"
           "Ausgabe. Ohne Optionen öffnet sich das Fenster, mit DATEI in Verzeichnis und\n"
           "Dateiname.\n"
           "\n"
           "  --print           ohne Fenster drucken\n"
           "  --output DATEI    Ausgabedatei (relativ zum aktuellen Verzeichnis);\n"
           "                    LPT1 bis LPT4 wählen einen Port (siehe unten)\n"
           "  --two-up          zwei Seiten auf ein Blatt (\"2 auf 1\")\n"
           "  --duplex          beidseitig drucken\n"
           "  --copies N        N Aufträge je Datei (1 bis 255, vorgegeben 1)\n"
           "  --dir VERZEICHNIS Verzeichnis der Muster (sonst das aktuelle)\n"
           "  MUSTER            Dateinamen mit * und ?; mehrere Muster auch mit \";\" getrennt\n"
           "\n"
           "Ohne diese Optionen gelten die Einstellungen aus dorrith.INI im aktuellen\n"
           "Verzeichnis (Abschnitt [Config]: Layout, Duplex, Printer, PrintFile, PaperWidth,\n"
           "PaperHeight); die Datei wird nur gelesen. Eine Ausgabedatei von dort muss ein\n"
           "einfacher Name sein (sie kommt in das Verzeichnis der Muster).\n"
           "\n"
           "Die Ports stehen im Abschnitt [Ports] von ports.ini im Ordner print-suite der\n"
           "Benutzerkonfiguration (~/.config): LPT1 bis LPT4 = Gerätepfad (vorgegeben\n"
           "/dev/lp0 bis /dev/lp3) oder |Programm Argumente (ohne Shell gestartet).\n"
           "\n"
           "Meldungen gehen nach stderr. Rückgabewert: 0 alles gedruckt, 1 ein Auftrag\n"
           "scheiterte oder eine Datei wurde nicht gefunden, 2 falscher Aufruf.\n";
}

// Settings are checked before the print loop starts, so a refused one gives kExitWrongCall with no
// job begun. A failed job, a missing pattern or a missing file gives kExitFailed even when other
// jobs were printed.
int RunBatch(const BatchCall& call, const Config& config, const std::string& currentDir,
             PrintEnvironment& env, std::ostream& err, const std::string& settingsFile) {
    // Each side has to be longer than two margins together. Written as a negated comparison, the
    // test also refuses NaN, for which > is false.
    if (!(config.paperWidth > 2 * kPaperMargin) || !(config.paperHeight > 2 * kPaperMargin)) {
        err << "dorrith: Papiergröße " << config.paperWidth << " x " << config.paperHeight
            << " cm in den Einstellungen ist zu klein\n";
        return kExitWrongCall;
    }
    // A settings file in the current directory may have come with someone else's folder; a
    // window shows its output file before anything is written, a batch run would not. So
    // without --output only a plain name from it is taken, never a path elsewhere.
    const bool portFromSettings = config.printer >= 1 && config.printer <= 4;
    // The settings' print file matters only when neither --output nor a port replaces it: with
    // printer 2 in the settings, a path left in PrintFile does not stop the run.
    if (!call.output && !portFromSettings &&
        config.printFile.find(common::PathDelim) != std::string::npos) {
        err << "dorrith: die Ausgabedatei \"" << config.printFile
            << "\" aus den Einstellungen ist ein Pfad; bitte mit --output angeben\n";
        return kExitWrongCall;
    }
    try {
        const PrintOutcome outcome =
            RunPrintLoop(MakeRequest(call, config, currentDir, settingsFile), env);
        if (!outcome.failureDetail.empty()) err << "dorrith: " << outcome.failureDetail << '\n';
        if (outcome.failed || outcome.missingPatterns > 0 || outcome.missingFiles > 0) {
            return kExitFailed;
        }
        return kExitOk;
    } catch (const std::exception& e) {
        err << e.what() << '\n' << std::flush;
        return kExitFailed;
    }
}

int BatchMain(const std::vector<std::string>& args, const std::string& settingsFile,
              std::ostream& out, std::ostream& err) {
    const BatchCall call = ParseCommandLine(args);
    if (const auto status = platform::AnswerCall(call, "dorrith", kVersion, HelpText(), out, err))
        return *status;
    if (call.mode == BatchCall::Mode::Window) {
        err << "dorrith: das Fenster gibt es noch nicht; drucken mit --print (siehe --help)\n";
        return kExitWrongCall;
    }
    std::error_code ec;
    // With ec passed, current_path reports a failure there instead of throwing; cwd is then empty
    // and the run goes on.
    const std::string cwd = std::filesystem::current_path(ec).string();
    BatchPrintEnvironment env(err);
    const Config config = ReadConfig(settingsFile);
    // A problem with the settings file is reported but does not end the run, which uses the values
    // ReadConfig returned.
    if (!config.problem.empty()) err << "dorrith: " << config.problem << '\n';
    return RunBatch(call, config, cwd, env, err, settingsFile);
}

}  // namespace dorrith
