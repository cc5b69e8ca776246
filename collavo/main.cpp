// Collavo: composes one sheet from EPS files and text items and prints it as one PostScript
// job. With --print, --help or --version it runs without a window.
#include "collavo/batch.h"
#include "collavo/plot_text_measure.h"
#include "collavo/settings.h"
#include "collavo/start_up.h"

#include <QGuiApplication>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    collavo::StartUp();
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string();
    if (program.empty()) program = "collavo";
    const collavo::BatchCall call = collavo::ParseCommandLine(args);

    // Text items are measured with the screen fonts even without a window; no display is
    // needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string documents = collavo::DocumentsFolder();
    collavo::PlotTextMeasure measure;
    return collavo::BatchMain(call, collavo::SettingsFileName(documents, program), documents,
                              measure, std::cout, std::cerr);
}
