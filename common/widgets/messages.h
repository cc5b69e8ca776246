// Message boxes placed at a screen position, through the dialog answerer.
#pragma once

#include "platform/dialogs.h"

#include <QString>

namespace common {

// The message dialog centred when x < 0, else with its top-left corner at (x, y), uncorrected.
platform::MsgResult ErrorDlgAt(const QString& msg, platform::MsgType type,
                               platform::MsgButtons buttons, int helpCtx, int x, int y);
// A Yes/No question; true for Yes. Centred when x < 0, else at (x, y) kept on the screen
// for a dialog of 200 x 150 pixels.
bool ConfirmAt(const QString& msg, int x, int y);
// An error box with an OK button, centred.
void ErrorMsg(const QString& msg);
// An information box with an OK button at `parent`: a program's "Info".
void InfoMsg(const QString& caption, const QString& msg, QWidget* parent);

}  // namespace common
