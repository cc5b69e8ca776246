// Lettrun: prints text files page by page. With --print, --help or --version it runs
// without a window.
#include "common/core/win_sub.h"
#include "common/widgets/filter_dialog.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/rand_dialog.h"
#include "common/widgets/verz_dialog.h"
#include "lettrun/batch.h"
#include "lettrun/haupt_form.h"
#include "lettrun/settings.h"
#include "lettrun/start_up.h"
#include "platform/program_main.h"
#include "platform/special_folder.h"
#include "platform/termination.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

namespace {

// A batch run's stderr holds its own messages only: Qt's notes on fonts and folders (a
// script with no font for it, an unset runtime folder) are not the user's business there.
void QuietQtNotes(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (type == QtCriticalMsg || type == QtFatalMsg)
        std::cerr << "lettrun: " << message.toLocal8Bit().constData() << '\n';
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string();
    if (program.empty()) program = "lettrun";
    lettrun::BatchCall call;

    platform::ProgramMain run;
    run.id = QStringLiteral("lettrun");
    run.name = QStringLiteral("Lettrun");
    run.language = platform::Language::German;
    run.startUp = lettrun::StartUp;
    run.batch = [&](int& argc, char** argv) -> std::optional<int> {
        call = lettrun::ParseCommandLine(args);
        if (call.mode == lettrun::BatchCall::Mode::Window) return std::nullopt;
        // Fonts and the PDF writer need a GUI application, but never a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        qInstallMessageHandler(QuietQtNotes);
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("Lettrun"));
        common::InitDecimalCharFromLocale();
        const std::string settings =
            lettrun::SettingsFileName(platform::DocumentsFolder(), program);
        // SIGTERM or SIGINT ends the run between lines, so that no hidden partial PDF stays.
        platform::TerminationCatcher catcher;
        const int status = lettrun::RunBatch(call, settings, std::cout, std::cerr);
        catcher.DieOfCaughtSignal();
        return status;
    };
    run.windows = [&] {
        // The window, its dialogs and its notice window are made in this order, once.
        common::InitDecimalCharFromLocale();
        lettrun::THauptForm form(program);
        common::TVerzDialog verzDialog;
        common::THinweis hinweis;
        common::TRandDialog randDialog;
        common::TFilterDialog filterDialog;
        form.SetDialogs(&verzDialog, &hinweis, &randDialog, &filterDialog);
        form.show();
        if (call.open) {
            form.TakeFiles({QFileInfo(QFile::decodeName(call.open->c_str())).absoluteFilePath()});
        }
        return QApplication::exec();
    };
    return platform::RunProgram(argc, argv, run);
}
