/*
 * Carries out a parsed call without a window and turns the result into an exit status. Calls that
 * need only an answer are dealt with first; then the settings are read, the options of the call
 * laid over them, and the printer and request formed for the print loop. Messages go to the error
 * stream, and a request to terminate reaches the loop through the environment.
 */
#include "lettrun/batch.h"
#include "lettrun/version.h"

#include "common/core/win_sub.h"
#include "common/print/stream_print_environment.h"
#include "lettrun/print_environment.h"
#include "platform/command_line.h"
#include "platform/special_folder.h"
#include "platform/termination.h"

#include <QFile>

#include <exception>
#include <filesystem>
#include <ostream>

namespace lettrun {

namespace {

// Messages go to stderr; notices have nothing to show. A run told to terminate ends between
// two lines, its unfinished document removed.
class BatchEnvironment : public common::print::ShownOnStream<PrinterPrintEnvironment> {
public:
    using ShownOnStream::ShownOnStream;
    bool EndWanted() override { return platform::TerminationRequested(); }
};

}  // namespace

int RunBatch(const BatchCall& call, const std::string& settingsFile, std::ostream& out,
             std::ostream& err) {
    using platform::ExitCode;
    using platform::ToStatus;
    if (const auto status = platform::AnswerCall(call, "lettrun", kVersion, HelpText(), out, err))
        return *status;
    if (call.mode != BatchCall::Mode::Print) {  // a Window call, which is not for here
        err << "lettrun: " << call.error << '\n';
        return ToStatus(ExitCode::WrongCall);
    }
    Config config = ReadConfig(settingsFile);
    // A problem with the settings is reported but does not end the run.
    if (!config.problem.empty()) err << "lettrun: " << config.problem << '\n';
    // The test is for presence, not for value, so an explicit 0 also replaces the setting.
    if (call.layout) config.layout = *call.layout;
    if (call.charset) config.charset = *call.charset;
    if (call.tab) config.tabSpace = *call.tab;
    if (call.size) config.fontSize = *call.size;
    if (call.orientation) config.orientation = *call.orientation;
    if (call.font) config.font = *call.font;

    PrinterChoice choice;
    choice.printer =
        call.printer ? QFile::decodeName(call.printer->c_str()) : QString::fromLatin1(kPdfPrinter);
    choice.orientation = config.orientation;
    choice.pdfDir = call.pdfDir.value_or(config.pdfDir);
    // The order is the call, then the settings, then the documents folder.
    if (choice.pdfDir.empty()) choice.pdfDir = platform::DocumentsFolder();
    choice.font = PrintFont(config);
    // The PDF printer is accepted without a look at the list; another name must be in it before
    // anything is printed.
    if (choice.printer != QLatin1String(kPdfPrinter) && !PrinterNames().contains(choice.printer)) {
        err << "lettrun: Drucker \"" << choice.printer.toStdString() << "\" gibt es nicht\n";
        return ToStatus(ExitCode::WrongCall);
    }

    PrintRequest request = MakeRequest(config, choice.printer);
    request.patterns = call.patterns;
    std::error_code ec;
    // The current directory is asked for even when the call names one. With ec a failure gives an
    // empty path instead of an exception, which the try below would not catch.
    request.directory = call.dir.value_or(std::filesystem::current_path(ec).string());
    BatchEnvironment env(err, choice);
    try {
        const PrintOutcome outcome = RunPrintLoop(request, env);
        const bool missing = outcome.missingFiles > 0 || outcome.missingPatterns > 0;
        // Files or patterns not found, or a run ended early, give Failed even if other documents
        // were printed.
        return ToStatus(missing || outcome.ended ? ExitCode::Failed : ExitCode::Done);
    } catch (const std::exception& e) {
        err << e.what() << '\n' << std::flush;
        return ToStatus(ExitCode::Failed);
    }
}

}  // namespace lettrun
