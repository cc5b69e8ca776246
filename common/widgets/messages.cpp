/*
 * Fills a platform::MessageRequest for each kind of box and hands it to platform::Dialogs(), whose
 * answer is passed on, compared with Yes or dropped.
 */
#include "common/widgets/messages.h"

#include "common/core/win_desktop.h"

#include <QGuiApplication>
#include <QScreen>

namespace common {

platform::MsgResult ErrorDlgAt(const QString& msg, platform::MsgType type,
                               platform::MsgButtons buttons, int /*helpCtx*/, int x, int y) {
    platform::MessageRequest request;
    request.text = msg;
    request.type = type;
    request.buttons = buttons;
    // A negative x leaves topLeft unset, and y then counts for nothing.
    if (x >= 0) request.topLeft = QPoint(x, y);
    return platform::Dialogs().message(request);
}

bool ConfirmAt(const QString& msg, int x, int y) {
    platform::MessageRequest request;
    request.text = msg;
    request.type = platform::MsgType::Confirmation;
    request.buttons = platform::MsgButtons::YesNo;
    if (x >= 0) {
        // ClampToScreen adjusts x and y in place. Without a primary screen the position is used as
        // given.
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size();
            ClampToScreen(size.width(), size.height(), x, y, 200, 150);
        }
        request.topLeft = QPoint(x, y);
    }
    // Only an explicit Yes is true; whatever else the dialog returns counts as no.
    return platform::Dialogs().message(request) == platform::MsgResult::Yes;
}

void ErrorMsg(const QString& msg) {
    ErrorDlgAt(msg, platform::MsgType::Error, platform::MsgButtons::Ok, 0, -1, -1);
}

void InfoMsg(const QString& caption, const QString& msg, QWidget* parent) {
    platform::MessageRequest request;
    request.caption = caption;
    request.text = msg;
    request.type = platform::MsgType::Information;
    request.buttons = platform::MsgButtons::Ok;
    request.parent = parent;
    platform::Dialogs().message(request);
}

}  // namespace common
