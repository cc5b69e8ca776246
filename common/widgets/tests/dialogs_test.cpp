/*
 * Drives three dialogs through their real Execute without a blocking modal loop. Scripted
 * overrides ShowModal: Execute fills the controls, the script checks and works them while the
 * dialog is visible, and Execute then acts on the answer. The directory tests share a fixture with
 * a temporary tree, a recorder for messages and input requests, and one dialog object that keeps
 * its state between calls within a test. Handlers are mostly called directly, some of them on a
 * dialog that is not shown.
 */
#include "common/widgets/float_edit.h"
#include "common/widgets/rand_dialog.h"
#include "common/widgets/size_dialog.h"
#include "common/widgets/verz_dialog.h"
#include "platform/testing/recording_answerer.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFocusEvent>
#include <QGroupBox>
#include <QGuiApplication>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QToolButton>

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace common {
namespace {

// Answers the dialog's modal showing with a script that works the controls while the dialog
// is shown, and the result the script leaves (or the one it returns).
template <class Dialog>
class Scripted : public Dialog {
public:
    // A return value of 0 or more is the answer itself; a negative one means that the result set
    // through the controls counts.
    std::function<int(Scripted&)> script;

    using Dialog::showEvent;

protected:
    int ShowModal() override {
        // The object is reused, so an Accepted left by an earlier showing must not answer for a
        // script that returns -1.
        this->setResult(QDialog::Rejected);
        this->show();
        const int answer = script ? script(*this) : -1;
        const int result = answer >= 0 ? answer : this->result();
        // Needed for the next call: show() on a dialog still visible would raise no show event,
        // and the focus would not be set again.
        this->hide();
        return result;
    }
};

TEST(SizeDialog, HandsValuesBackOnlyOnOk) {
    Scripted<TSizeDialog> dialog;
    dialog.script = [](Scripted<TSizeDialog>& d) {
        EXPECT_EQ(d.HeightEdit->text(), "29.6");
        EXPECT_EQ(d.WidthEdit->text(), "21.0");
        // Checks that the show event placed the focus. QWidget::focusWidget names the window's own
        // focus child, so the window need not be the active one.
        EXPECT_EQ(d.focusWidget(), d.HeightEdit);
        d.HeightEdit->setText("42");
        d.WidthEdit->setText("29.7");
        return QDialog::Accepted;
    };
    // Width comes first in the struct: 21.0 is expected in WidthEdit and 29.6 in HeightEdit.
    TPaperSize size{21.0, 29.6};
    // Set before Execute writes the texts, so that the expected strings have a decimal point on
    // every machine.
    dialog.HeightEdit->setLocale(QLocale::c());
    dialog.WidthEdit->setLocale(QLocale::c());
    ASSERT_TRUE(dialog.Execute("Postscript-Drucker", "Papiergröße", size));
    EXPECT_EQ(dialog.windowTitle(), "Postscript-Drucker");
    EXPECT_EQ(dialog.GroupBox->title(), "Papiergröße");
    EXPECT_DOUBLE_EQ(size.Width, 29.7);
    EXPECT_DOUBLE_EQ(size.Height, 42.0);

    dialog.script = [](Scripted<TSizeDialog>& d) {
        d.HeightEdit->setText("1");
        return QDialog::Rejected;
    };
    // The field holds 1 when the dialog is rejected, yet size must keep the 42 accepted before.
    EXPECT_FALSE(dialog.Execute("x", "Boxgröße", size));
    EXPECT_DOUBLE_EQ(size.Height, 42.0);
}

TEST(RandDialog, PairsFieldsWithMarginsAndKeepsTheCaptionWhenNoneIsGiven) {
    Scripted<TRandDialog> dialog;
    for (TFloatEdit* edit : {dialog.ObenEdit, dialog.UntenEdit, dialog.LinksEdit, dialog.RechtsEdit,
                             dialog.EinzugEdit})
        edit->setLocale(QLocale::c());
    dialog.script = [](Scripted<TRandDialog>& d) {
        EXPECT_EQ(d.focusWidget(), d.ObenEdit);
        EXPECT_EQ(d.LinksEdit->text(), "1.00");
        EXPECT_EQ(d.ObenEdit->text(), "2.00");
        EXPECT_EQ(d.RechtsEdit->text(), "3.00");
        EXPECT_EQ(d.UntenEdit->text(), "4.00");
        EXPECT_EQ(d.EinzugEdit->text(), "0.50");
        // The two edits prove the pairing on the way back: the bottom margin is index 3 and the
        // left one index 0, so {1, 2, 3, 4} becomes {0, 2, 3, -1.5}. A negative margin is passed
        // on as it is.
        d.UntenEdit->setText("-1.5");
        d.LinksEdit->setText("0");
        return QDialog::Accepted;
    };
    TMargins margins{1, 2, 3, 4};
    double feed = 0.5;
    // With an empty caption on the first call, the title set by the constructor remains.
    EXPECT_TRUE(dialog.Execute("", margins, feed));
    EXPECT_EQ(dialog.windowTitle(), "Papierränder");
    EXPECT_EQ(margins, (TMargins{0, 2, 3, -1.5}));
    EXPECT_DOUBLE_EQ(feed, 0.5);

    dialog.script = [](Scripted<TRandDialog>& d) {
        d.ObenEdit->setText("9");
        return QDialog::Rejected;
    };
    EXPECT_FALSE(dialog.Execute("Laser", margins, feed));
    // The second empty caption must leave "Laser" from the call before. Both calls type 9 and
    // cancel, so the margins stay too.
    EXPECT_FALSE(dialog.Execute("", margins, feed));
    EXPECT_EQ(dialog.windowTitle(), "Laser");
    EXPECT_EQ(margins, (TMargins{0, 2, 3, -1.5}));
}

// The dialog moves the process's current directory; every test gets it back.
class VerzDialogTest : public testing::Test {
protected:
    // The tree has a hidden directory, which the list must leave out, and two names that differ
    // only in case, for the check on duplicates. A failed assertion here keeps the test body from
    // running.
    void SetUp() override {
        ASSERT_TRUE(QDir().mkpath(Path("daten/briefe")));
        ASSERT_TRUE(QDir().mkpath(Path("daten/.versteckt")));
        ASSERT_TRUE(QDir().mkpath(Path("TEXTE")));
        ASSERT_TRUE(QDir().mkpath(Path("texte")));
    }
    // Runs before the fixture's members are destroyed, so the temporary directory is no longer the
    // current one when it is removed.
    void TearDown() override { QDir::setCurrent(saved); }
    QString Path(const QString& rel) const { return root.path() + '/' + rel; }
    QStringList ListTexts() const {
        QStringList texts;
        for (int i = 0; i < dialog.DirectoryListBox->count(); ++i)
            texts << dialog.DirectoryListBox->item(i)->text();
        return texts;
    }
    QStringList Selected() const {
        QStringList entries;
        for (int i = 0; i < dialog.SelectedDir->count(); ++i)
            entries << dialog.SelectedDir->itemText(i);
        return entries;
    }
    // Returns -1 so that the result left by the OK handler decides, not the script.
    static int Ok(Scripted<TVerzDialog>& d) {
        d.OKBtnClick();
        return -1;
    }

    // Declared first and so initialised first: the current directory is read before the dialog
    // exists that could change it.
    QString saved = QDir::currentPath();
    // A short path: the dialog shortens longer ones to the width of its list.
    QTemporaryDir root{QDir::tempPath() + "/vd-XXXXXX"};
    // Declared before the dialog, so it is in place while the dialog is built and still there
    // while it is destroyed.
    platform::testing::ScopedRecordingAnswerer answerer;
    Scripted<TVerzDialog> dialog;
};

TEST_F(VerzDialogTest, ShowsTheDirectoryAndFollowsItWithTheCurrentDirectory) {
    QString dir = Path("daten");
    dialog.script = [&](Scripted<TVerzDialog>& d) {
        EXPECT_EQ(QDir::currentPath(), Path("daten"));
        // The list runs from the root down to the open directory, followed by its subdirectories.
        // Only its first and last two entries are compared, because the levels between depend on
        // where the temporary directory lies.
        const QStringList texts = ListTexts();
        EXPECT_EQ(texts.first(), "/");
        EXPECT_EQ(texts.mid(texts.size() - 2), (QStringList{"daten", "briefe"}));  // no hidden
        EXPECT_EQ(d.SelectedDir->currentText(), Path("daten"));
        EXPECT_EQ(d.DriveComboBox->currentData().toString().isEmpty(), false);
        // Moves on before OK, so the path handed back must be the directory reached and not the
        // one the dialog opened on.
        d.SetDirectory(Path("daten/briefe"));
        return Ok(d);
    };
    ASSERT_TRUE(dialog.ExecutePos("Verzeichnis für PS-Dateien", "", dir, -1, -1));
    EXPECT_EQ(dir, Path("daten/briefe"));
    EXPECT_EQ(dialog.windowTitle(), "Verzeichnis für PS-Dateien");
}

TEST_F(VerzDialogTest, ExecutePosCentresOrKeepsTheDialogOnTheScreen) {
    const QRect screen = QGuiApplication::primaryScreen()->geometry();
    QPoint shownAt;
    dialog.script = [&](Scripted<TVerzDialog>& d) {
        // The position has to be taken during the showing, as Execute hides the dialog before it
        // returns.
        shownAt = d.pos();
        return int(QDialog::Rejected);
    };
    QString dir = Path("texte");
    dialog.ExecutePos("x", "", dir, 0, 0);  // shown once, the frame is known
    const QSize size = dialog.frameGeometry().size();
    // Too far right: the dialog moves left until 20 pixels stay free. On a screen 800 wide with a
    // frame of 300 it lands at 800 - 300 - 20 = 480, while y = 7 is kept.
    dialog.ExecutePos("x", "", dir, screen.width() - 10, 7);
    EXPECT_EQ(shownAt, QPoint(screen.width() - size.width() - 20, 7));
    // The same rule downwards: with a height of 600 and a frame of 400, y becomes 180 and x = 30
    // is kept.
    dialog.ExecutePos("x", "", dir, 30, screen.height());
    EXPECT_EQ(shownAt, QPoint(30, screen.height() - size.height() - 20));
    // An x of -1 asks for the centre; the y of 5000 then plays no part.
    dialog.ExecutePos("x", "", dir, -1, 5000);
    EXPECT_EQ(shownAt, screen.center() - QPoint(size.width(), size.height()) / 2);
}

TEST_F(VerzDialogTest, UnreachableStartFallsBackToTheCurrentDirectory) {
    // Sets the place the dialog must fall back to when its start directory does not exist.
    QDir::setCurrent(Path("texte"));
    QString dir = Path("gibt-es-nicht");
    dialog.script = [&](Scripted<TVerzDialog>& d) {
        EXPECT_EQ(d.Directory(), Path("texte"));
        // Moves away before cancelling, so the last check shows that the process's current
        // directory is put back and did not just stay where it was.
        d.SetDirectory(Path("daten"));
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog.Execute("x", "", dir));
    EXPECT_EQ(dir, Path("gibt-es-nicht"));  // unchanged on cancel
    EXPECT_EQ(QDir::currentPath(), Path("texte"));
}

TEST_F(VerzDialogTest, DropDownAppearsOnceADirectoryWasAcceptedAndKeepsNoDuplicates) {
    QString dir = Path("texte");
    dialog.script = [](Scripted<TVerzDialog>& d) {
        // Nothing has been accepted by this dialog object yet; the OK below makes the first entry,
        // and the next call finds the drop-down.
        EXPECT_FALSE(d.HasDropDown());
        return Ok(d);
    };
    ASSERT_TRUE(dialog.Execute("x", "", dir));
    dialog.script = [&](Scripted<TVerzDialog>& d) {
        EXPECT_TRUE(d.HasDropDown());
        d.SetDirectory(Path("TEXTE"));  // equal without regard to case
        return Ok(d);
    };
    ASSERT_TRUE(dialog.Execute("x", "", dir));
    // Accepting TEXTE adds no second entry, and the older spelling stays in the list.
    EXPECT_EQ(Selected(), QStringList{Path("texte")});
}

TEST_F(VerzDialogTest, UpGoesToTheParentAndStopsAtTheRoot) {
    dialog.SetDirectory(Path("daten/briefe"));
    dialog.UpBtnClick();
    EXPECT_EQ(dialog.Directory(), Path("daten"));
    // The root has no parent, so going up must leave the directory as it is instead of ending in
    // an empty path.
    dialog.SetDirectory("/");
    dialog.UpBtnClick();
    EXPECT_EQ(dialog.Directory(), "/");
}

TEST_F(VerzDialogTest, NewDirectoryCreatesEveryLevelOrSaysWhyNot) {
    dialog.SetDirectory(Path("daten"));
    // The answers are used up in order, one for each click: a path of two new levels, a cancelled
    // prompt, and a path that cannot be created.
    answerer.inputs = {QString("Neu/Unter"), std::nullopt, QString("datei/x")};
    dialog.NewBtnClick();
    EXPECT_EQ(answerer.inputRequests.at(0).prompt, "Neues Verzeichnis:");
    EXPECT_EQ(answerer.inputRequests.at(0).caption, Path("daten"));
    EXPECT_EQ(dialog.Directory(), Path("daten/Neu/Unter"));
    EXPECT_TRUE(QDir(Path("daten/Neu/Unter")).exists());

    dialog.NewBtnClick();  // cancelled
    EXPECT_EQ(dialog.Directory(), Path("daten/Neu/Unter"));
    EXPECT_TRUE(answerer.messages.empty());

    // Made only now, inside the directory the first click opened; with a file named "datei" there,
    // "datei/x" cannot be created below it.
    QFile blocker(Path("daten/Neu/Unter/datei"));  // a file where a directory should go
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    dialog.NewBtnClick();
    // Exactly one message: neither the successful creation nor the cancelled prompt may have
    // raised any.
    ASSERT_EQ(answerer.messages.size(), 1u);
    EXPECT_EQ(answerer.messages[0].text,
              "Verzeichnis: " + Path("daten/Neu/Unter/datei/x") + " konnte nicht erstellt werden!");
    EXPECT_EQ(answerer.messages[0].type, platform::MsgType::Error);
    EXPECT_EQ(dialog.Directory(), Path("daten/Neu/Unter"));
}

TEST_F(VerzDialogTest, GoneDirectoriesAreReportedAndDropped) {
    // Two accepted directories, one of which disappears.
    for (const char* rel : {"daten/briefe", "texte"}) {
        QString dir = Path(rel);
        dialog.script = [](Scripted<TVerzDialog>& d) { return Ok(d); };
        ASSERT_TRUE(dialog.Execute("x", "", dir));
    }
    // Removed after both were accepted, so the drop-down still holds an entry whose directory is
    // gone.
    ASSERT_TRUE(QDir(Path("daten/briefe")).removeRecursively());

    dialog.script = [&](Scripted<TVerzDialog>& d) {
        EXPECT_TRUE(d.HomeBtn->isVisible());
        EXPECT_EQ(d.HomeBtn->toolTip(), "Standard: " + Path("daten/briefe"));
        // The second argument of Execute below is the default directory behind this button. As it
        // no longer exists, the click reports it and drops it from the list, leaving only "texte".
        d.HomeBtnClick();
        EXPECT_EQ(answerer.messages.at(0).text,
                  "Verzeichnis: " + Path("daten/briefe") + " nicht gefunden!");
        EXPECT_EQ(Selected(), QStringList{Path("texte")});
        EXPECT_EQ(d.SelectedDir->currentIndex(), 0);
        return int(QDialog::Rejected);
    };
    QString dir = Path("daten");
    EXPECT_FALSE(dialog.Execute("x", Path("daten/briefe"), dir));

    // An entry picked with the mouse that has gone: the same message, the entry removed.
    dialog.SelectedDir->addItem(Path("weg"));
    // Index 1 is the entry just added, behind "texte" at index 0.
    dialog.SelectedDir->setCurrentIndex(1);
    // Marks the change as a pick with the mouse; while Typing is set, SelectedDirChange does not
    // act, as the end of this test shows.
    dialog.Typing = false;
    dialog.SelectedDirChange();
    EXPECT_EQ(answerer.messages.at(1).text, "Verzeichnis: " + Path("weg") + " nicht gefunden!");
    EXPECT_EQ(Selected(), QStringList{Path("texte")});
    // A picked entry that exists moves the list there; while typing nothing happens.
    dialog.SelectedDir->setCurrentIndex(0);
    dialog.SelectedDirChange();
    EXPECT_EQ(dialog.Directory(), Path("texte"));
    dialog.SetDirectory(Path("daten"));
    // A key press counts as typing, so the change to index 0 must not lead to "texte" and the
    // dialog stays in "daten".
    dialog.SelectedDirKeyDown();
    dialog.SelectedDir->setCurrentIndex(0);
    dialog.SelectedDirChange();
    EXPECT_EQ(dialog.Directory(), Path("daten"));
}

TEST_F(VerzDialogTest, LeavingTheSelectionFieldTakesOnlyListEntries) {
    dialog.SelectedDir->addItem(Path("texte"));
    dialog.SetDirectory(Path("daten"));
    dialog.Typing = true;
    // This directory exists, so it is turned down only because it is no entry of the list. Leaving
    // the field then ends the typing state and puts the current directory back into the text.
    dialog.SelectedDir->setEditText(Path("daten/briefe"));  // typed, not an entry
    dialog.SelectedDirExit();
    EXPECT_FALSE(dialog.Typing);
    EXPECT_EQ(dialog.Directory(), Path("daten"));
    EXPECT_EQ(dialog.SelectedDir->currentText(), Path("daten"));
    // Now the text is a real entry, and leaving the field goes to its directory.
    dialog.SelectedDir->setCurrentIndex(0);
    dialog.SelectedDirExit();
    EXPECT_EQ(dialog.Directory(), Path("texte"));
}

TEST_F(VerzDialogTest, FocusLeavingTheButtonsCloses) {
    // A member pointer picks the button, so the same steps run for OK and Cancel and differ only
    // in the expected result.
    struct Case {
        QPushButton* TVerzDialog::*button;
        int result;
    };
    for (const Case& c : {Case{&TVerzDialog::OKBtn, QDialog::Accepted},
                          Case{&TVerzDialog::CancelBtn, QDialog::Rejected}}) {
        QString dir = Path("texte");
        dialog.script = [&](Scripted<TVerzDialog>& d) {
            // Switching to another window also takes the focus from the button, but must not close
            // the dialog; only the Tab event after it does. sendEvent delivers at once, so
            // visibility can be checked right behind each one.
            QFocusEvent toOtherWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
            QApplication::sendEvent(d.*c.button, &toOtherWindow);
            EXPECT_TRUE(d.isVisible());
            QFocusEvent tab(QEvent::FocusOut, Qt::TabFocusReason);
            QApplication::sendEvent(d.*c.button, &tab);
            EXPECT_FALSE(d.isVisible());
            // The result must come from the closing itself: accepted for the OK button, rejected
            // for Cancel.
            return -1;
        };
        EXPECT_EQ(dialog.Execute("x", "", dir), c.result == QDialog::Accepted);
    }
}

}  // namespace
}  // namespace common
