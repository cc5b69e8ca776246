#include "common/widgets/window_print_environment.h"

#include "common/widgets/messages.h"
#include "common/widgets/notice_window.h"

#include <QCoreApplication>
#include <QFile>

namespace common {

namespace {

// Texts of the pure code are the system's bytes (file names in them are UTF-8 here).
QString Shown(const std::string& bytes) {
    return QFile::decodeName(QByteArray::fromRawData(bytes.data(), static_cast<int>(bytes.size())));
}

}  // namespace

WindowRunDisplay::WindowRunDisplay(THinweis& notice, print::MillisecondClock clock)
    : notice_(notice), pacer_(std::move(clock)) {
    // A notice closed in an earlier run asks nothing of this one.
    notice_.ClearEndRequest();
}

bool WindowRunDisplay::EndWanted() const {
    return notice_.EndRequested();
}

void WindowRunDisplay::ShowKeptProgress() {
    if (const std::optional<int> percent = pacer_.TakeProgress()) notice_.SetProgress(*percent);
}

void WindowRunDisplay::SetProgress(int percent) {
    // The bar repaints on every value it takes, so values only reach it at a round.
    pacer_.Progress(percent);
    ProcessEvents();
}

void WindowRunDisplay::ShowError(const std::string& message, int x, int y) {
    ErrorDlgAt(Shown(message), platform::MsgType::Error, platform::MsgButtons::Ok, 0, x, y);
}

void WindowRunDisplay::ShowNotice(const print::Notice& n) {
    ShowKeptProgress();
    notice_.ShowNotice(Shown(n.text), 0, Qt::AlignHCenter, n.progress, Shown(n.desc),
                       Shown(n.suffix), Shown(n.caption), Shown(n.prompt), n.x, n.y);
}

void WindowRunDisplay::CloseNotice() {
    ShowKeptProgress();
    notice_.Close();
}

void WindowRunDisplay::ProcessEvents() {
    if (!pacer_.Due()) return;
    ShowKeptProgress();
    QCoreApplication::processEvents();
}

}  // namespace common
