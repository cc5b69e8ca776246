// Real input events for a window that is shown, as a user gives them: the window made the
// active one, mouse clicks into controls (which move the input focus as a click does) and
// keys typed into the control that has the focus.
#pragma once

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

namespace platform::testing {

// Shows `window` and makes it the active window; false when the platform refused.
inline bool ShowActive(QWidget* window) {
    window->show();
    window->activateWindow();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// A left click into the middle of `widget` (into the text of an editable combo box).
inline void ClickInto(QWidget* widget) {
    if (auto* combo = qobject_cast<QComboBox*>(widget); combo && combo->lineEdit())
        widget = combo->lineEdit();
    QTest::mouseClick(widget, Qt::LeftButton, Qt::NoModifier, widget->rect().center());
    QApplication::processEvents();
}

}  // namespace platform::testing
