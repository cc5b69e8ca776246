/*
 * Asks with the print dialog and runs the job on TPrintRun. Ask keeps the file and the reason for
 * printing whole until the dialog is accepted; Print then adds the ports folder and the unpacking
 * cap and starts the run. The outcome comes back through a flag shared with the run, which is read
 * when the run reports its end.
 */
#include "vellumor/print_window.h"

#include "common/print/cups_queue.h"
#include "common/widgets/notice_window.h"
#include "common/widgets/print_run.h"
#include "platform/application.h"
#include "platform/ports.h"
#include "vellumor/print_dialog.h"

#include <QWidget>

#include <exception>
#include <utility>

namespace vellumor {

ViewerPrint::ViewerPrint(QWidget& window, std::string portsDir)
    : QObject(&window),
      window_(window),
      portsDir_(std::move(portsDir)),
      dialog_(new TF_Print(&window)),
      notice_(std::make_unique<common::THinweis>()) {
    run_ = new common::TPrintRun(*notice_, common::print::SteadyMilliseconds, this);
    connect(dialog_, &QDialog::accepted, this, platform::Guarded([this] {
                PrintChoice choice = dialog_->Choice();
                choice.file = file_;
                choice.wholeOnly = wholeOnly_;
                Print(std::move(choice));
            }));
    connect(run_, &common::TPrintRun::Finished, this, platform::Guarded([this] {
                const bool printed = printed_ && *printed_;
                // Let go before the signal, so that a slot which starts another job doesn't have
                // its new flag cleared here.
                printed_.reset();
                emit Finished(printed);
                if (const std::exception_ptr failure = run_->Failure())
                    std::rethrow_exception(failure);
            }));
}

// The run object goes first: it ends a job still going and waits for its thread, which
// uses the notice.
ViewerPrint::~ViewerPrint() {
    // As a mere child of this object it would be deleted only after `notice_` had been destroyed.
    delete run_;
}

bool ViewerPrint::Running() const {
    return run_->Running();
}

void ViewerPrint::Ask(const std::string& file, int shownPage, int pageCount,
                      const std::string& wholeOnly) {
    // A second call while the dialog is open would swap `file_` under the answers being given for
    // the first.
    if (Running() || dialog_->isVisible()) return;
    file_ = file;
    wholeOnly_ = wholeOnly;
    std::vector<std::string> ports;
    for (int n = 1; n <= 4; ++n) ports.push_back(platform::ResolvePort(n, portsDir_).setting);
    dialog_->Prepare(common::print::QueueNames(), ports, shownPage, pageCount);
    dialog_->open();
}

void ViewerPrint::Print(PrintChoice choice) {
    choice.portsDir = portsDir_;
    choice.unpackedCap = unpackedCap_;
    auto printed = std::make_shared<bool>(false);
    printed_ = printed;
    // Read here, because the function below runs on the run's thread, where widgets must not be
    // touched.
    const QRect frame = window_.frameGeometry();
    const int x = frame.left() + 50;
    const int y = frame.top() + 50;
    run_->Start([choice = std::move(choice), printed, x, y](common::RunSide& side) {
        common::print::Notice notice;
        notice.desc = "Printing ";
        notice.text = choice.file;
        notice.suffix = " on " + DestinationName(choice.destination);
        notice.caption = "Print";
        notice.x = x;
        notice.y = y;
        side.ShowNotice(notice);
        try {
            const PrintJob job = MakePrintJob(choice);
            SendHooks hooks;
            hooks.progress = [&side](int percent) { side.SetProgress(percent); };
            hooks.endWanted = [&side] { return side.EndWanted(); };
            *printed = SendPrintJob(job, choice, hooks);
        } catch (const std::exception& failure) {
            // The notice goes before the error box comes; `printed` stays false.
            side.CloseNotice();
            side.ShowError(failure.what(), x, y);
            return;
        }
        side.CloseNotice();
    });
}

}  // namespace vellumor
