// Lettrun: prints text files page by page. With --print, --help or --version it runs
// without a window.
#include "common/core/win_sub.h"
#include "lettrun/batch.h"
#include "lettrun/settings.h"
#include "platform/special_folder.h"

#include <QGuiApplication>

#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string();
    if (program.empty()) program = "lettrun";

    if (lettrun::IsBatchCall(args)) {
        // Fonts and the PDF writer need a GUI application, but never a screen.
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        QGuiApplication::setApplicationName(QStringLiteral("Lettrun"));
        QGuiApplication::setApplicationVersion(QStringLiteral("1.23"));
        common::InitDecimalCharFromLocale();
        const std::string settings =
            lettrun::SettingsFileName(platform::SpecialFolderPath(5), program);
        return lettrun::RunBatch(argc, argv, settings, std::cout, std::cerr);
    }
    std::cerr << "lettrun: das Fenster folgt; drucken mit --print (siehe --help)\n";
    return lettrun::kExitWrongCall;
}
