#include "lettrun/batch.h"

#include "common/core/win_sub.h"
#include "lettrun/print_environment.h"
#include "platform/command_line.h"
#include "platform/special_folder.h"

#include <QFile>

#include <exception>
#include <filesystem>
#include <ostream>

namespace lettrun {

namespace {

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

}  // namespace

int RunBatch(const BatchCall& call, const std::string& settingsFile, std::ostream& out,
             std::ostream& err) {
    using platform::ExitCode;
    using platform::ToStatus;
    switch (call.mode) {
        case BatchCall::Mode::Help:
            out << HelpText();
            return ToStatus(ExitCode::Done);
        case BatchCall::Mode::Version:
            out << platform::VersionText("lettrun");
            return ToStatus(ExitCode::Done);
        case BatchCall::Mode::Wrong:
        case BatchCall::Mode::Window:
            err << "lettrun: " << call.error << '\n';
            return ToStatus(ExitCode::WrongCall);
        case BatchCall::Mode::Print:
            break;
    }
    Config config = ReadConfig(settingsFile);
    if (!config.problem.empty()) err << "lettrun: " << config.problem << '\n';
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
    if (choice.pdfDir.empty()) choice.pdfDir = platform::SpecialFolderPath(5);
    choice.font = PrintFont(config);
    if (choice.printer != QLatin1String(kPdfPrinter) && !PrinterNames().contains(choice.printer)) {
        err << "lettrun: Drucker \"" << choice.printer.toStdString() << "\" gibt es nicht\n";
        return ToStatus(ExitCode::WrongCall);
    }

    PrintRequest request = MakeRequest(config, choice.printer);
    request.patterns = call.patterns;
    std::error_code ec;
    request.directory = call.dir.value_or(std::filesystem::current_path(ec).string());
    BatchPrintEnvironment env(choice, err);
    try {
        const PrintOutcome outcome = RunPrintLoop(request, env);
        const bool missing = outcome.missingFiles > 0 || outcome.missingPatterns > 0;
        return ToStatus(missing ? ExitCode::Failed : ExitCode::Done);
    } catch (const std::exception& e) {
        err << e.what() << '\n' << std::flush;
        return ToStatus(ExitCode::Failed);
    }
}

}  // namespace lettrun
