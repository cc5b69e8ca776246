// Dorrith: sends PostScript files raw to a printer port or into a file. With --print or
// --help it runs without a window.
#include "common/core/win_sub.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/size_dialog.h"
#include "common/widgets/verz_dialog.h"
#include "dorrith/batch.h"
#include "dorrith/haupt_form.h"
#include "dorrith/settings.h"
#include "dorrith/start_up.h"
#include "platform/program_main.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

// Splits one start into two paths: the batch handler parses the arguments and either finishes the
// job on the console or returns nullopt, and the window handler then builds the form. Both share
// `call`, which only the batch handler fills, so it has to run first for a file named at start to
// reach the form.
int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string("dorrith");
    // With an error code, an unreadable current directory gives an empty path instead of an
    // exception.
    std::error_code ec;
    const std::string settingsFile = dorrith::SettingsFileName(
        std::filesystem::current_path(ec).string(), program.empty() ? "dorrith" : program);
    dorrith::BatchCall call;

    platform::ProgramMain run;
    run.id = QStringLiteral("dorrith");
    run.name = QStringLiteral("Dorrith");
    run.language = platform::Language::German;
    run.startUp = dorrith::StartUp;
    run.batch = [&](int& argc, char** argv) -> std::optional<int> {
        call = dorrith::ParseCommandLine(args);
        if (call.mode == dorrith::BatchCall::Mode::Window) return std::nullopt;
        // A QCoreApplication needs no display, so printing works from a plain console.
        QCoreApplication app(argc, argv);
        common::InitDecimalCharFromLocale();
        return dorrith::BatchMain(args, settingsFile, std::cout, std::cerr);
    };
    run.windows = [&] {
        // The window, its dialogs and its notice window are made in this order, once.
        common::InitDecimalCharFromLocale();
        // Declared first, the form is destroyed last, after the dialogs it only points to.
        dorrith::THauptForm form(program.empty() ? "dorrith" : program);
        common::TVerzDialog verzDialog;
        common::TSizeDialog sizeDialog;
        common::THinweis hinweis;
        form.SetDialogs(&verzDialog, &sizeDialog, &hinweis);
        form.show();
        // TakeFiles expects full names: "a.ps" started in /tmp becomes "/tmp/a.ps".
        if (call.open) {
            form.TakeFiles({QFileInfo(QFile::decodeName(call.open->c_str())).absoluteFilePath()});
        }
        return QApplication::exec();
    };
    return platform::RunProgram(argc, argv, run);
}
