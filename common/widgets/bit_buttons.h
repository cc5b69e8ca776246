// The OK and cancel buttons of the dialogs: a picture and a caption, OK the default button
// that accepts, cancel the one that rejects (also on Esc, as every dialog does).
#pragma once

#include <QPushButton>

class QDialog;

namespace common {

QPushButton* MakeOkButton(QDialog* dialog);
QPushButton* MakeCancelButton(QDialog* dialog);

}  // namespace common
