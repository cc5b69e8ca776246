// The controls of a window while a run goes on: disabled, so that nothing the user clicks is
// lost or starts a second run, and enabled again afterwards as they were.
#pragma once

#include <QPointer>
#include <QWidget>

#include <vector>

namespace common {

class TRunControls {
public:
    // Disables the enabled ones among `controls` (a window's own widgets); closing the window
    // stays possible.
    void Disable(const std::vector<QWidget*>& controls);
    // Enables what Disable disabled, and gives the focus back to the control that had it.
    void Enable();
    bool Disabled() const { return !disabled_.empty(); }

private:
    std::vector<QPointer<QWidget>> disabled_;
    QPointer<QWidget> focus_;
};

// The direct child widgets of `window`.
std::vector<QWidget*> ChildControls(QWidget* window);

}  // namespace common
