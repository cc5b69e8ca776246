// The font and number dialogs, answered by scripts that work their controls while shown.
#include "collavo/number_dialog.h"
#include "collavo/ps_font_dialog.h"
#include "common/widgets/radio_group.h"
#include "platform/testing/layout_check.h"
#include "platform/testing/recording_answerer.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <functional>

namespace collavo {
namespace {

// Puts a script in place of the modal loop of any dialog class that has ShowModal. Execute or
// AskNumber runs as usual, fills the controls and calls ShowModal; the script then works those
// controls directly, and its return value is taken as the user's OK or Cancel.
template <class Dialog>
class Scripted : public Dialog {
public:
    // Gets the dialog itself, so that it can reach the controls. Without a script the dialog
    // counts as cancelled, and a new one may be set between two calls.
    std::function<int(Scripted&)> script;

protected:
    int ShowModal() override {
        // The base class is a template parameter, so its members are only found through "this".
        // The dialog is really shown, since focus and visibility are part of what the scripts
        // check.
        this->show();
        const int result = script ? script(*this) : QDialog::Rejected;
        this->hide();
        return result;
    }
};

// Types `text` into `target` as key presses.
void Type(QWidget* target, const QString& text) {
    for (const QChar c : text) {
        // Carries only the text, with key code 0. Each character is handled before the next one is
        // sent, so a field checks every intermediate text just as with real typing.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(target, &press);
    }
}

// Answers the colour dialog with one colour.
class ColorAnswerer : public platform::testing::ScopedRecordingAnswerer {
public:
    std::optional<QColor> answer;
    std::optional<QColor> color(const QColor&, QWidget*) override { return answer; }
};

TEST(PSFontDialog, ShowsTheRecordAndTakesTheTickedStyle) {
    Scripted<TPSFontDialog> dialog;
    dialog.script = [](Scripted<TPSFontDialog>& d) {
        EXPECT_EQ(d.FontRG->ItemIndex(), 2);
        EXPECT_EQ(d.FontRG->Button(2)->text(), "Courier");
        EXPECT_TRUE(d.BoldCB->isChecked());
        EXPECT_TRUE(d.ItalCB->isChecked());
        EXPECT_EQ(d.SizeCB->currentText(), "12");
        // Style 3 is bold (2) plus italic (1); taking the italic off leaves the 2 expected below.
        d.ItalCB->click();
        return int(QDialog::Accepted);
    };
    TPSFontRec font;
    font.FontType = 2;
    font.FontStyle = 3;
    font.FontSize = 12;
    font.Angle = 7;  // handed through untouched
    ASSERT_TRUE(dialog.Execute(font));
    EXPECT_EQ(font.FontType, 2);
    EXPECT_EQ(font.FontStyle, 2);
    EXPECT_EQ(font.FontSize, 12);
    EXPECT_EQ(font.Angle, 7);
}

// Confirms the dialog untouched for all 16 pairs of family and style, so a value that the controls
// cannot show, or read back differently, is found.
TEST(PSFontDialog, StylesAndFamiliesRoundTrip) {
    for (int type = 0; type < 4; ++type) {
        for (int style = 0; style < 4; ++style) {
            // A new dialog for each pair, so that no control keeps its state from the pair before.
            Scripted<TPSFontDialog> dialog;
            dialog.script = [](auto&) { return int(QDialog::Accepted); };
            TPSFontRec font;
            font.FontType = static_cast<std::uint16_t>(type);
            font.FontStyle = static_cast<std::uint16_t>(style);
            ASSERT_TRUE(dialog.Execute(font));
            EXPECT_EQ(font.FontType, type);
            EXPECT_EQ(font.FontStyle, style);
        }
    }
}

TEST(PSFontDialog, ASizeThatIsNoNumberIsTakenBack) {
    Scripted<TPSFontDialog> dialog;
    dialog.script = [](Scripted<TPSFontDialog>& d) {
        QLineEdit* edit = d.SizeCB->lineEdit();
        edit->selectAll();
        // The "1" is a valid size and stays; the "x" would make it "1x", so the text goes back to
        // the last valid one.
        Type(edit, "1x");
        EXPECT_EQ(d.SizeCB->currentText(), "1");
        EXPECT_EQ(d.Edited().FontSize, 1);
        d.SizeCB->setCurrentIndex(d.SizeCB->findText("24"));
        EXPECT_EQ(d.Edited().FontSize, 24);
        // Text set as a whole passes the same check as typed text: zero, a number too large, a
        // negative one and a fraction each bring back the 24 chosen before.
        for (const char* bad : {"0", "70000", "-3", "1.5"}) {
            d.SizeCB->setEditText(QString::fromLatin1(bad));
            EXPECT_EQ(d.SizeCB->currentText(), "24") << bad;
        }
        return int(QDialog::Accepted);
    };
    TPSFontRec font;
    ASSERT_TRUE(dialog.Execute(font));
    EXPECT_EQ(font.FontSize, 24);
}

// Size and colour are changed in the dialog, which keeps them to itself: Edited shows the new
// colour, but the caller's record is written only on OK.
TEST(PSFontDialog, CancelKeepsTheCallersRecord) {
    ColorAnswerer answerer;
    answerer.answer = QColor(0x11, 0x22, 0x33);
    Scripted<TPSFontDialog> dialog;
    dialog.script = [](Scripted<TPSFontDialog>& d) {
        d.SizeCB->setEditText("48");
        d.ColorBtn->click();
        // Red is the lowest byte of FontColor, so red 11, green 22 and blue 33 give 0x332211. The
        // 0x0000FF of the record below is therefore pure red.
        EXPECT_EQ(d.Edited().FontColor, 0x332211u);
        // The swatch shows the colour inside its black border on white.
        const QImage swatch = d.Swatch().toImage();
        EXPECT_EQ(swatch.size(), QSize(76, 16));
        EXPECT_EQ(swatch.pixelColor(0, 0), QColor(Qt::white));
        EXPECT_EQ(swatch.pixelColor(2, 2), QColor(Qt::black));
        EXPECT_EQ(swatch.pixelColor(38, 8), QColor(0x11, 0x22, 0x33));
        return int(QDialog::Rejected);
    };
    TPSFontRec font;
    font.FontSize = 18;
    font.FontColor = 0x0000FF;
    EXPECT_FALSE(dialog.Execute(font));
    EXPECT_EQ(font.FontSize, 18);
    EXPECT_EQ(font.FontColor, 0x0000FFu);
}

TEST(NumberDialog, TheGridWidthStaysWithinItsLimits) {
    // The field refuses what would leave its limits: "30" stops at "3", "0" is not taken.
    for (const auto& [typed, expected] : {std::pair{"30", 3}, {"7", 7}, {"0", 5}, {"99", 9}}) {
        Scripted<TNummerEingabe> dialog;
        dialog.script = [typed = typed](Scripted<TNummerEingabe>& d) {
            EXPECT_EQ(d.windowTitle(), "EPS-Dateien drucken");
            EXPECT_EQ(d.Descriptor1->text(), "Raster in mm:");
            // This call asks for one number, so the second field must be hidden.
            EXPECT_FALSE(d.NumFeld2->isVisibleTo(&d));
            EXPECT_EQ(d.focusWidget(), d.NumFeld1);
            Type(d.NumFeld1, typed);  // replaces the selected text
            return int(QDialog::Accepted);
        };
        int grid = 5;
        ASSERT_TRUE(dialog.AskNumber("EPS-Dateien drucken", "Raster in mm:", -1, grid,
                                     IncrementMode::Fixed, 1, 25, 1, -1));
        EXPECT_EQ(grid, expected) << typed;
    }
}

TEST(NumberDialog, TwoFieldsAndCancel) {
    Scripted<TNummerEingabe> dialog;
    dialog.script = [](Scripted<TNummerEingabe>& d) {
        EXPECT_TRUE(d.NumFeld2->isVisibleTo(&d));
        EXPECT_EQ(d.Descriptor2->text(), "Höhe:");
        d.NumFeld1->setValue(11);
        d.NumFeld2->setValue(22);
        return int(QDialog::Accepted);
    };
    int a = 1, b = 2;
    // The variables stand in reverse: b comes before a, yet the first field belongs to a and the
    // second to b, as the 11 and 22 below show. Swapping them compiles without a word, as both are
    // int.
    ASSERT_TRUE(dialog.Execute("Größe", "Breite:", b, a, 10, 10, "Höhe:"));
    EXPECT_EQ(a, 11);
    EXPECT_EQ(b, 22);
    // The same dialog is used again, this time cancelled: the 99 is dropped and a keeps its 11.
    dialog.script = [](Scripted<TNummerEingabe>& d) {
        d.NumFeld1->setValue(99);
        return int(QDialog::Rejected);
    };
    EXPECT_FALSE(dialog.Execute("Größe", "Breite:", b, a, 10, 10, "Höhe:"));
    EXPECT_EQ(a, 11);
}

TEST(NumberDialog, IncrementFollowsTheValue) {
    struct Case {
        IncrementMode mode;
        int value, expected;
    };
    // Decimal gives half the largest power of ten not above the value, and at least 1: for 150
    // that is 100 / 2 = 50, for 9 it is 1. PowersOfEight gives the largest power of eight not
    // above the value, 64 for 100. Fixed ignores the value and returns the 3 passed in.
    for (const Case& c : {Case{IncrementMode::Decimal, 150, 50},
                          {IncrementMode::Decimal, 9, 1},
                          {IncrementMode::Decimal, 10, 5},
                          {IncrementMode::Decimal, 10000, 5000},
                          {IncrementMode::PowersOfEight, 100, 64},
                          {IncrementMode::PowersOfEight, 7, 1},
                          {IncrementMode::PowersOfEight, 4096, 4096},
                          {IncrementMode::Fixed, 150, 3}})
        EXPECT_EQ(AdaptedIncrement(c.mode, c.value, 3), c.expected)
            << int(c.mode) << " " << c.value;

    // In the dialog the field steps by the adapted increment.
    Scripted<TNummerEingabe> dialog;
    dialog.script = [](Scripted<TNummerEingabe>& d) {
        // One step from 150 adds the adapted 50. The upper limit of 100000 is far enough away not
        // to cut it off.
        d.NumFeld1->stepUp();
        EXPECT_EQ(d.NumFeld1->value(), 200);
        return int(QDialog::Accepted);
    };
    int value = 150;
    ASSERT_TRUE(dialog.AskNumber("x", "y", -1, value, IncrementMode::Decimal, 1, 100000, 0, -1));
    EXPECT_EQ(value, 200);
}

TEST(DialogLayout, FontAndNumberDialogs) {
    // The font dialog as it stands open on a record: family, styles, size and colour swatch.
    Scripted<TPSFontDialog> font;
    font.script = [](Scripted<TPSFontDialog>& d) {
        testing_support::SaveGrab(&d, "ps_font_dialog_open");
        return int(QDialog::Rejected);
    };
    TPSFontRec record{2, 24, 0, 3, 0x0000C0};
    // The result does not matter here: the call fills the controls from the record, and the loop
    // below then shows the same dialog again to measure it.
    font.Execute(record);
    // This dialog is never executed, so its labels are set by hand to give the layout check real
    // texts to measure.
    TNummerEingabe number;
    number.Descriptor1->setText("Raster in mm:");
    number.Descriptor2->setText("Zweiter Wert:");
    for (auto [window, name] :
         {std::pair<QWidget*, const char*>{&font, "ps_font_dialog"}, {&number, "number_dialog"}}) {
        // Shown before it is grabbed and checked, because the controls get their final places only
        // with the window.
        window->show();
        const QString png = testing_support::SaveGrab(window, QString::fromLatin1(name));
        for (const std::string& problem : testing_support::LayoutProblems(window))
            ADD_FAILURE() << problem << " (see " << png.toStdString() << ")";
        window->hide();
    }
}

}  // namespace
}  // namespace collavo
