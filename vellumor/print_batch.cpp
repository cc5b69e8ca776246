/*
 * Runs one print job from the command line and turns its outcome into an exit status.
 * RunPrintBatch first checks the arguments, filling a PrintChoice as it goes, then checks that the
 * file exists, and only then makes and sends the job. Mistakes in the call go through WrongCall,
 * which adds the usage line; later failures give a message and the Failed status.
 */
#include "vellumor/print_batch.h"

#include "platform/command_line.h"
#include "vellumor/batch.h"
#include "vellumor/print_job.h"
#include "vellumor/termination.h"
#include "vellumor/viewer_settings.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cstdio>
#include <exception>
#include <optional>

namespace vellumor {

namespace {

void Complain(const std::string& text) {
    std::fprintf(stderr, "%s\n", text.c_str());
    std::fflush(stderr);
}

int WrongCall(const std::string& text) {
    Complain("vellumor: " + text);
    Complain("usage: vellumor --print QUEUE|LPT1..LPT4 [--pages LIST] FILE");
    return platform::ToStatus(platform::ExitCode::WrongCall);
}

}  // namespace

bool IsPrintCall(const std::vector<std::string>& args) {
    bool print = false;
    for (const std::string& arg : args) {
        // What follows "--" is no option, so a file named --print does not ask for printing.
        if (arg == "--") break;
        // Wins over a --print seen before it, as the result is only returned after the loop.
        if (arg == "--help") return false;
        if (arg == "--print" || arg.rfind("--print=", 0) == 0) print = true;
    }
    return print;
}

int RunPrintBatch(const std::vector<std::string>& args) {
    const platform::ScannedCommandLine scanned =
        platform::ScanCommandLine(args, {{"print", true}, {"pages", true}});
    if (!scanned.Ok()) return WrongCall(scanned.error);
    if (scanned.positional.size() != 1)
        return WrongCall(scanned.positional.empty() ? "--print needs the FILE to print"
                                                    : "--print prints one FILE");
    const ViewerSettings settings = ReadViewerSettings(ViewerSettingsFile());
    // A problem in the settings is reported, but printing goes on with the settings that were
    // read.
    if (!settings.problem.empty()) Complain("vellumor: " + settings.problem);
    PrintChoice choice;
    choice.unpackedCap = settings.unpackedCap;
    const std::string destination = scanned.Value("print").value_or(std::string());
    choice.destination = NamedDestination(destination);
    if (choice.destination.port == 0 && destination.empty())
        return WrongCall("--print needs a printer queue or LPT1..LPT4");
    if (const auto pages = scanned.Value("pages")) {
        // Parsed here only to refuse a wrong list before any job is made; the choice carries the
        // list on as text.
        if (!ParsePageList(*pages))
            return WrongCall("--pages needs page numbers and ranges such as 1,5-9,11003: " +
                             *pages);
        choice.pages = PagesToPrint::List;
        choice.pageList = *pages;
    }
    const QString named = QFile::decodeName(scanned.positional.front().c_str());
    choice.file = QFile::encodeName(QFileInfo(named).absoluteFilePath()).toStdString();
    // A missing file is a failure and not a wrong call, so no usage line is printed.
    if (!QFileInfo::exists(named)) {
        Complain(scanned.positional.front() + " not found.");
        return platform::ToStatus(platform::ExitCode::Failed);
    }
    // Ended by SIGTERM or SIGINT, a job on its way to a queue is cancelled.
    if (QCoreApplication::instance()) OnTermination(QCoreApplication::instance(), [] {});
    try {
        const PrintJob job = MakePrintJob(choice);
        SendHooks hooks;
        hooks.endWanted = [] { return TerminationAsked(); };
        // A false result is reported as an ended job, whereas errors arrive as exceptions and are
        // handled below.
        if (!SendPrintJob(job, choice, hooks)) {
            Complain("vellumor: ended by a signal before the job was sent whole");
            return platform::ToStatus(platform::ExitCode::Failed);
        }
    } catch (const std::exception& failure) {
        Complain(failure.what());
        return platform::ToStatus(platform::ExitCode::Failed);
    }
    return platform::ToStatus(platform::ExitCode::Done);
}

}  // namespace vellumor
