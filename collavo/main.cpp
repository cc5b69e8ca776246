// Collavo: composes one sheet from EPS files and text items and prints it as one PostScript
// job. Started plainly or with a sheet file it shows its window; with --print, --help or
// --version it runs without one.
#include "collavo/batch.h"
#include "collavo/collavo_form.h"
#include "collavo/number_dialog.h"
#include "collavo/plot_text_measure.h"
#include "collavo/ps_font_dialog.h"
#include "collavo/settings.h"
#include "collavo/start_up.h"
#include "common/widgets/filter_dialog.h"
#include "common/widgets/size_dialog.h"
#include "common/widgets/verz_dialog.h"
#include "platform/application.h"
#include "platform/desktop_look.h"

#include <QFile>
#include <QFileInfo>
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

    if (call.mode == collavo::BatchCall::Mode::Window) {
        // The main form, then the dialogs in this order, once.
        platform::SuiteApplication app(argc, argv);
        QApplication::setApplicationName(QStringLiteral("Collavo"));
        platform::SetUpDesktopLook(QStringLiteral("collavo"), platform::Language::German);
        collavo::TCollavoForm form(program);
        common::TVerzDialog verzDialog;
        common::TFilterDialog filterDialog;
        common::TSizeDialog sizeDialog;
        collavo::TNummerEingabe numberDialog;
        collavo::TPSFontDialog fontDialog;
        form.SetDialogs(&verzDialog, &filterDialog, &sizeDialog, &numberDialog, &fontDialog);
        form.show();
        if (call.open) {
            const QString name =
                QFileInfo(QFile::decodeName(call.open->c_str())).absoluteFilePath();
            form.FormActivate();  // the view is set up before the sheet comes in
            form.LoadDataListClick(name);
        }
        return app.exec();
    }

    // Text items are measured with the screen fonts even without a window; no display is
    // needed for that.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const std::string documents = collavo::DocumentsFolder();
    collavo::PlotTextMeasure measure;
    return collavo::BatchMain(call, collavo::SettingsFileName(documents, program), documents,
                              measure, std::cout, std::cerr);
}
