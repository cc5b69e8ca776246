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
#include "platform/special_folder.h"

#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>

#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

// Text items of a batch run are measured with the screen fonts, which need the GUI
// application object (on the offscreen platform: no display is needed). It is made only
// when a sheet holds text, so a sheet of EPS files starts as fast as a plain copy.
class BatchMeasure : public collavo::TextMeasure {
public:
    BatchMeasure(int& argc, char** argv) : argc_(argc), argv_(argv) {}

    collavo::SizeCm Measure(const std::string& screenName, double heightCm, int style,
                            const std::string& text) override {
        if (!measure_) {
            if (!QGuiApplication::instance()) {
                if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
                    qputenv("QT_QPA_PLATFORM", "offscreen");
                app_ = std::make_unique<QGuiApplication>(argc_, argv_);
            }
            measure_ = std::make_unique<collavo::PlotTextMeasure>();
        }
        return measure_->Measure(screenName, heightCm, style, text);
    }

private:
    int& argc_;
    char** argv_;
    std::unique_ptr<QGuiApplication> app_;
    std::unique_ptr<collavo::PlotTextMeasure> measure_;
};

}  // namespace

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

    const std::string documents = platform::DocumentsFolder();
    BatchMeasure measure(argc, argv);
    return collavo::BatchMain(call, collavo::SettingsFileName(documents, program), documents,
                              measure, std::cout, std::cerr);
}
