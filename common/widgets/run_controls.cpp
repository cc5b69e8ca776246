/*
 * Records the widgets it disables and the focused one, so that Enable undoes just that; the
 * guarded pointers turn null if a widget is deleted meanwhile.
 */
#include "common/widgets/run_controls.h"

#include <QApplication>

namespace common {

void TRunControls::Disable(const std::vector<QWidget*>& controls) {
    // Read before the loop, because a widget loses the focus when it is disabled.
    focus_ = QApplication::focusWidget();
    for (QWidget* w : controls) {
        // A control that was already disabled is not recorded and so stays disabled after Enable.
        if (!w || !w->isEnabled()) continue;
        w->setEnabled(false);
        disabled_.emplace_back(w);
    }
}

void TRunControls::Enable() {
    for (const QPointer<QWidget>& w : disabled_)
        if (w) w->setEnabled(true);
    disabled_.clear();
    // Must follow the loop above: a widget still disabled cannot take the focus.
    if (focus_ && focus_->isEnabled() && focus_->isVisible()) focus_->setFocus();
    focus_ = nullptr;
}

std::vector<QWidget*> ChildControls(QWidget* window) {
    // Direct children may include dialogs with this parent; being windows, they are skipped below.
    const QList<QWidget*> children = window->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
    std::vector<QWidget*> controls;
    for (QWidget* w : children)
        if (!w->isWindow()) controls.push_back(w);
    return controls;
}

}  // namespace common
