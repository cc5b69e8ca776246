// The composer's window for tests: settings in a folder of the test's own, dialogs answered by
// a recording answerer, the text popup answered by a chosen item, pointer moves recorded, and
// synthetic mouse and key events.
#pragma once

#include "collavo/collavo_form.h"
#include "collavo/sheet_view.h"
#include "platform/testing/recording_answerer.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace collavo::testing {

class TestForm : public TCollavoForm {
public:
    using TCollavoForm::TCollavoForm;

    QString popupChoice;  // the caption of the popup item to pick ("" picks nothing)
    int popups = 0;
    std::vector<QPoint> cursorMoves;  // screen positions the pointer was sent to

protected:
    void ShowTextPopup(QPoint) override {
        ++popups;
        for (QAction* action : TextPopup->actions())
            if (!popupChoice.isEmpty() && action->text() == popupChoice) action->trigger();
    }
    void MoveCursorTo(QPoint screenPos) override { cursorMoves.push_back(screenPos); }
};

inline void SendMouse(QWidget* target, QEvent::Type type, QPoint pos,
                      Qt::MouseButton button = Qt::NoButton) {
    QMouseEvent event(type, QPointF(pos), target->mapToGlobal(QPointF(pos)), button,
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

inline void MoveMouse(TCollavoForm& form, QPoint pixel) {
    SendMouse(form.GrafikFeld, QEvent::MouseMove, pixel);
}

// A click where the mouse has just been moved to, as a user's click always is.
inline void Click(TCollavoForm& form, QPoint pixel, Qt::MouseButton button = Qt::LeftButton) {
    SendMouse(form.GrafikFeld, QEvent::MouseMove, pixel);
    SendMouse(form.GrafikFeld, QEvent::MouseButtonPress, pixel, button);
    SendMouse(form.GrafikFeld, QEvent::MouseButtonRelease, pixel, button);
}

// A key pressed while `target` (the form, or the control holding the focus) has the focus.
inline void PressKey(QWidget* target, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
}

// A window on a settings folder of its own, shown, activated and painted once.
class FormTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(home.isValid()); }

    // `previews`: EPS boxes show their figures, rendered by the program's render process;
    // off for the tests of everything else, which need no interpreter.
    TestForm& Open(bool previews = false) {
#ifdef RENDER_PROCESS_EXE
        TCollavoForm::SetRendererProgram(RENDER_PROCESS_EXE);
#endif
        form = std::make_unique<TestForm>("collavo", Home());
        form->VorschauItem->setChecked(previews);
        form->show();
        form->FormActivate();
        Paint();
        return *form;
    }
    // The paint box at `size`: the window grows or shrinks by the difference.
    void SetPaintBoxSize(QSize size) {
        form->resize(form->size() + size - form->GrafikFeld->size());
        QApplication::processEvents();
        form->FormResize();
        Paint();
    }
    void Paint() {
        QApplication::processEvents();
        form->GrafikFeld->repaint();
    }
    // The paint box pixel at logical view coordinates.
    QPoint PixelAt(int logicalX, int logicalY) {
        form->ApplyZoom();
        return form->Plot.LogicalToDevice(QPoint(logicalX, logicalY));
    }
    std::string Home() const {
        return QFile::encodeName(home.path()).toStdString();
    }
    std::string IniPath() const {
        return Home() + "/collavo.INI";
    }
    // Writes a small EPS file into the home folder; `bbox` empty writes none.
    std::string WriteEps(const std::string& name, const std::string& bbox) {
        const std::string path = Home() + "/" + name;
        FILE* f = std::fopen(path.c_str(), "wb");
        std::string body = "%!PS-Adobe-3.0 EPSF-3.0\n";
        if (!bbox.empty()) body += "%%BoundingBox: " + bbox + "\n";
        body += "0 0 moveto 10 10 lineto stroke\n%%EOF\n";
        std::fwrite(body.data(), 1, body.size(), f);
        std::fclose(f);
        return path;
    }
    TEPSBox& Box(std::size_t i) {
        return form->Blatt.Boxes.at(i);
    }
    // A box of w x h cm at (x, y), appended to the sheet.
    void AddBox(double x, double y, double w, double h, std::uint8_t kind = bkBoundingBox,
                const std::string& name = "/tmp/bild.eps") {
        TEPSBox box = TEPSBox::Create({w, h});
        box.Name = name;
        box.BBox = kind;
        box.XOrigin = x;
        box.YOrigin = y;
        form->Blatt.Boxes.push_back(box);
        form->Repaint();
        Paint();
    }
    // The paint box pixel of a sheet point (cm from the ruler origin).
    QPoint SheetPixel(double x, double y) {
        return form->SheetToScreen(x, y);
    }

    QTemporaryDir home;
    platform::testing::ScopedRecordingAnswerer answers;
    std::unique_ptr<TestForm> form;
};

}  // namespace collavo::testing
