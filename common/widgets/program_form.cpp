/*
 * Defers a form's setup to its first show event and keeps standard exceptions of its teardown from
 * leaving the destructor.
 */
#include "common/widgets/program_form.h"

#include <exception>

namespace common {

TProgramForm::TProgramForm(QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                          Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {}

void TProgramForm::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    if (shown_) return;
    // Set before the call, so a show event raised inside FormShow does not run it twice.
    shown_ = true;
    FormShow();
}

// Belongs in the destructor of the class that implements FormDestroy; once that part is gone, the
// call has no implementation.
void TProgramForm::DestroyForm() noexcept {
    try {
        FormDestroy();
    } catch (const std::exception& error) {
        qWarning("%s", error.what());
    }
}

}  // namespace common
