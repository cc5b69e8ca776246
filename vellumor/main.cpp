// Start-up of the viewer: the windows, or the batch job when options ask for it.
#include "common/render/handed_process.h"
#include "platform/program_main.h"
#include "vellumor/batch.h"
#include "vellumor/main_form.h"
#include "vellumor/termination.h"

#include <QApplication>
#include <QFileInfo>
#include <QScreen>

#include <string>
#include <vector>

namespace {

int Windows(const std::vector<std::string>& args) {
    // Ended by a signal, the viewer closes as if its window were closed: the render processes
    // end and their temporary folders go. Caught before the window is made, which starts its
    // spare process; one that comes meanwhile is acted on once the loop runs.
    QObject termination;
    vellumor::OnTermination(&termination, [] { QCoreApplication::quit(); });
    const QScreen* screen = QGuiApplication::primaryScreen();
    vellumor::TF_Main form(screen ? screen->depth() : 32);
    form.show();
    if (!args.empty()) {
        // A file named at start opens as if chosen with "Open File", once the loop runs, so
        // that a failure reaches the general error report like any other.
        const std::string file =
            QFile::encodeName(QFileInfo(QFile::decodeName(args.front().c_str())).absoluteFilePath())
                .toStdString();
        QMetaObject::invokeMethod(
            &form, [&form, file] { form.OpenFile(file); }, Qt::QueuedConnection);
    }
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    // What the launcher started for this call (launch_main.cpp), before anything else starts.
    common::render::TakeOverRenderProcesses();
    const std::vector<std::string> args(argv + 1, argv + argc);
    platform::ProgramMain run;
    run.id = QStringLiteral("vellumor");
    run.name = QStringLiteral("Vellumor");
    run.language = platform::Language::English;
    run.batch = [&](int& argc, char** argv) -> std::optional<int> {
        if (!vellumor::IsBatchCall(args)) return std::nullopt;
        QCoreApplication app(argc, argv);
        return vellumor::RunBatch(args);
    };
    run.windows = [&] { return Windows(args); };
    return platform::RunProgram(argc, argv, run);
}
