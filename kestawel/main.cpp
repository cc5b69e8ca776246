// Kestawel: started with the name of another program and a few options, asks for one file
// name and starts that program with it. It takes only its own options.
#include "common/widgets/filter_dialog.h"
#include "kestawel/kestawel_form.h"
#include "kestawel/startup.h"
#include "kestawel/texts.h"
#include "platform/application.h"
#include "platform/desktop_look.h"
#include "platform/dialogs.h"
#include "platform/program_main.h"

#include <filesystem>
#include <string>
#include <vector>

namespace {

int Windows(const std::vector<std::string>& args, const std::string& own) {
    std::error_code ec;
    kestawel::Launcher launcher;
    try {
        launcher = kestawel::Startup(args, std::filesystem::current_path(ec).string(), own);
    } catch (const std::exception& error) {
        // A response file that exists but cannot be read.
        platform::SuiteApplication::ReportError(error);
        return 0;
    }

    // Qt's own dialogs speak the language the call chose.
    platform::SetUpDesktopLook(QStringLiteral("kestawel"),
                               launcher.options.langIndex == kestawel::kEnglish
                                   ? platform::Language::English
                                   : platform::Language::German);

    if (launcher.stop != kestawel::Launcher::Stop::None) {
        // The launcher ends here, with 0 as after every request, and writes nothing.
        platform::MessageRequest request;
        const bool usage = launcher.stop == kestawel::Launcher::Stop::Usage;
        request.text = usage ? kestawel::UsageBoxHtml(launcher.message)
                             : QString::fromStdString(launcher.message);
        request.type = usage ? platform::MsgType::Information : platform::MsgType::Error;
        platform::Dialogs().message(request);
        return 0;
    }

    kestawel::TKestawelForm form(launcher);
    common::TFilterDialog filterDialog;
    form.SetFilterDialog(&filterDialog);
    QObject::connect(&form, &QDialog::finished, qApp, &QApplication::quit);
    form.show();
    QApplication::exec();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const std::string own = argc > 0 && argv[0][0] ? argv[0] : "kestawel";
    platform::ProgramMain run;
    run.id = QStringLiteral("kestawel");
    run.name = QStringLiteral("Kestawel");
    // No language yet: Qt's own dialogs speak the one the call chooses.
    run.windows = [&] { return Windows(args, own); };
    return platform::RunProgram(argc, argv, run);
}
