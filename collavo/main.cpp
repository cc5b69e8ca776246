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
#include "platform/program_main.h"
#include "platform/special_folder.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>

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
    const std::vector<std::string> args(argv + 1, argv + argc);
    std::string program =
        argc > 0 ? std::filesystem::path(argv[0]).filename().string() : std::string();
    if (program.empty()) program = "collavo";
    collavo::BatchCall call;

    platform::ProgramMain run;
    run.id = QStringLiteral("collavo");
    run.name = QStringLiteral("Collavo");
    run.language = platform::Language::German;
    run.startUp = collavo::StartUp;
    run.batch = [&](int& argc, char** argv) -> std::optional<int> {
        call = collavo::ParseCommandLine(args);
        if (call.mode == collavo::BatchCall::Mode::Window) return std::nullopt;
        const std::string documents = platform::DocumentsFolder();
        BatchMeasure measure(argc, argv);
        return collavo::BatchMain(call, collavo::SettingsFileName(documents, program), documents,
                                  measure, std::cout, std::cerr);
    };
    run.windows = [&] {
        // The main form, then the dialogs in this order, once.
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
        return QApplication::exec();
    };
    return platform::RunProgram(argc, argv, run);
}
