/*
 * Checks number formatting and parsing in two regional forms, then the edit field built on them.
 * Two tables feed FormatFloat and ParseFloat directly, under a point locale and a comma locale.
 * The other tests drive a TFloatEdit through its setters and through key, focus and clipboard
 * input. They pin down one loop: a value set on the field becomes text, and reading the value
 * parses whatever text is there by then, so locale and format decide whether a number survives the
 * trip.
 */
#include "common/widgets/float_edit.h"

#include <QApplication>
#include <QClipboard>
#include <QDialog>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <gtest/gtest.h>

namespace common {
namespace {

using F = TNumFloatFormat;

// Fixed locales make the expected texts independent of the machine's settings. The two use the
// same signs in swapped roles: 1,234.50 under kPoint is 1.234,50 under kComma.
const QLocale kPoint(QLocale::English, QLocale::UnitedStates);
const QLocale kComma(QLocale::German, QLocale::Germany);

struct FormatCase {
    F format;
    int digits;
    int decimals;
    double value;
    const char* point;  // under a point locale
    const char* comma;  // under a comma locale
};

class FormatTable : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatTable, ShowsTheValueInTheRegionalForm) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatFloat(c.value, c.format, c.digits, c.decimals, kPoint, EngVariant::Coarse),
              QString::fromUtf8(c.point));
    EXPECT_EQ(FormatFloat(c.value, c.format, c.digits, c.decimals, kComma, EngVariant::Coarse),
              QString::fromUtf8(c.comma));
}

// Take 12345.678 with 6 digits and 2 decimals: the digits leave 12345.7, and padding gives
// 12345.70, not 12345.68. 1234567.0 has seven digits before the point, more than the 6 allowed,
// and so turns to exponent form.
INSTANTIATE_TEST_SUITE_P(
    SixFormats, FormatTable,
    testing::Values(
        // Fixed: significant digits first, then padded to the decimals.
        FormatCase{F::ffFixed, 6, 2, 12.5, "12.50", "12,50"},
        FormatCase{F::ffFixed, 6, 2, 12345.678, "12345.70", "12345,70"},
        FormatCase{F::ffFixed, 6, 2, 0, "0.00", "0,00"},
        FormatCase{F::ffFixed, 5, 1, 29.6, "29.6", "29,6"},
        FormatCase{F::ffFixed, 5, 1, 21, "21.0", "21,0"},
        FormatCase{F::ffFixed, 6, 2, 0.125, "0.13", "0,13"},  // halves away from zero
        FormatCase{F::ffFixed, 6, 2, -2.5, "-2.50", "-2,50"},
        FormatCase{F::ffFixed, 6, 2, -0.001, "0.00", "0,00"},
        FormatCase{F::ffFixed, 6, 2, 99999.996, "100000.00", "100000,00"},
        FormatCase{F::ffFixed, 6, 2, 1234567.0, "1.23457E+6", "1,23457E+6"},
        // Rounded to 6 digits first (1.00500), then to 2 decimals: as FloatToSI rounds.
        FormatCase{F::ffFixed, 6, 2, 1.005, "1.01", "1,01"},
        FormatCase{F::ffFixed, 6, 2, 2.675, "2.68", "2,68"},
        FormatCase{F::ffFixed, 6, 2, 9.995, "10.00", "10,00"},
        FormatCase{F::ffFixed, 6, 2, 0.045, "0.05", "0,05"},
        FormatCase{F::ffNumber, 10, 2, -1234567.891, "-1,234,567.89", "-1.234.567,89"},
        FormatCase{F::ffNumber, 6, 2, 9999.995, "10,000.00", "10.000,00"},
        // Number: as fixed, with the group separator.
        FormatCase{F::ffNumber, 10, 2, 1234567.891, "1,234,567.89", "1.234.567,89"},
        FormatCase{F::ffNumber, 10, 2, 999, "999.00", "999,00"},
        // General: shortest form, exponent for very small or long values.
        FormatCase{F::ffGeneral, 6, 0, 12.5, "12.5", "12,5"},
        FormatCase{F::ffGeneral, 6, 0, 100, "100", "100"},
        FormatCase{F::ffGeneral, 6, 0, 0.00001, "0.00001", "0,00001"},
        FormatCase{F::ffGeneral, 6, 0, 0.000001, "1E-6", "1E-6"},
        FormatCase{F::ffGeneral, 6, 2, 1234567, "1.23457E06", "1,23457E06"},
        FormatCase{F::ffGeneral, 6, 0, 0, "0", "0"},
        // Exponent: all significant digits, a signed exponent of at least `decimals` digits.
        FormatCase{F::ffExponent, 4, 2, 1234.5, "1.235E+03", "1,235E+03"},
        FormatCase{F::ffExponent, 4, 0, -0.000123, "-1.230E-4", "-1,230E-4"},
        FormatCase{F::ffExponent, 3, 2, 0, "0.00E+00", "0,00E+00"},
        // Currency: the regional currency form.
        FormatCase{F::ffCurrency, 10, 2, 1234.5, "$1,234.50", "1.234,50\u00a0€"},
        // Normalized: powers of 1000 with an exponent.
        FormatCase{F::ffNormalized, 3, 2, 1234.5, "1.23E3", "1,23E3"},
        FormatCase{F::ffNormalized, 3, 2, -0.25, "-0.250", "-0,250"}));

struct ParseCase {
    const char* text;
    double point;  // value read under a point locale (0: not a number)
    double comma;
};

class ParseTable : public testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ReadsNumbersWithTheRegionalSeparatorOnly) {
    const ParseCase& c = GetParam();
    EXPECT_DOUBLE_EQ(ParseFloat(c.text, kPoint), c.point) << c.text;
    EXPECT_DOUBLE_EQ(ParseFloat(c.text, kComma), c.comma) << c.text;
}

// Blanks around the number are dropped and an exponent is read, so "  -3.5e2 " gives -350. A group
// separator makes the whole text unreadable under both locales: "1,000.00" is 0, not 1000 or 1.
INSTANTIATE_TEST_SUITE_P(Texts, ParseTable,
                         testing::Values(ParseCase{"12.5", 12.5, 0}, ParseCase{"12,5", 0, 12.5},
                                         ParseCase{"  -3.5e2 ", -350, 0}, ParseCase{"+2", 2, 2},
                                         ParseCase{"1E3", 1000, 1000}, ParseCase{"1,000.00", 0, 0},
                                         ParseCase{"1.000,00", 0, 0}, ParseCase{"$5", 0, 0},
                                         ParseCase{"abc", 0, 0}, ParseCase{"", 0, 0},
                                         ParseCase{"inf", 0, 0}, ParseCase{"nan", 0, 0}));

class FloatEditTest : public testing::Test {
protected:
    void SetUp() override {
        edit.setLocale(kComma);
        edit.SetDigits(6);
        edit.SetDecimal(2);
    }
    // Without a key code the first character's code stands in, so the text must not be empty.
    // sendEvent returns after the key is handled, so the text can be checked at once.
    void Type(const QString& text, int key = 0) {
        QKeyEvent event(QEvent::KeyPress, key ? key : text.at(0).unicode(), Qt::NoModifier, text);
        QApplication::sendEvent(&edit, &event);
    }

    TFloatEdit edit;
};

TEST_F(FloatEditTest, StartsAsFixedZeroAndReformatsOnEverySetter) {
    TFloatEdit fresh;
    fresh.setLocale(kPoint);
    fresh.SetValue(0);
    EXPECT_EQ(fresh.FloatFormat(), F::ffFixed);
    EXPECT_EQ(fresh.Digits(), 10);
    EXPECT_EQ(fresh.Decimal(), 2);
    EXPECT_EQ(fresh.text(), "0.00");
    fresh.SetValue(3.14159);
    fresh.SetDecimal(1);
    EXPECT_EQ(fresh.text(), "3.1");
    fresh.SetFloatFormat(F::ffExponent);
    // The text was down to 3.1, yet all of 3.14159 comes back: the setter formats from the kept
    // value, not from the shown text. Ten digits give nine after the point, and one decimal asks
    // for an exponent of at least one digit.
    EXPECT_EQ(fresh.text(), "3.141590000E+0");
}

// The default locale is the program's language (German for Qt's dialogs); a field without a
// locale of its own keeps to the user's regional settings, the system's.
TEST(FloatEdit, FollowsTheSystemNotTheProgramsLanguage) {
    // The default locale belongs to the whole process, so it is kept here and put back at the end
    // for the tests that follow.
    const QLocale before;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    TFloatEdit field;
    field.SetDecimal(1);
    field.SetValue(29.6);
    // The separator is asked of the system, so the test holds on a machine with either one; it
    // tells the two sources apart only where the system's is no comma.
    const QString point = QLocale::system().decimalPoint();
    EXPECT_EQ(field.text(), "29" + point + "6");
    EXPECT_DOUBLE_EQ(field.Value(), 29.6);
    QLocale::setDefault(before);
}

TEST_F(FloatEditTest, ReadingTheValueParsesTheTextAndLosesTheOldValueOnNonsense) {
    edit.SetValue(12.5);
    EXPECT_EQ(edit.text(), "12,50");
    edit.setText(" 7,25 ");
    EXPECT_DOUBLE_EQ(edit.Value(), 7.25);
    EXPECT_DOUBLE_EQ(edit.LastValue(), 7.25);
    // The point is the wrong separator here. The failed reading also overwrites LastValue(), so
    // the earlier 7.25 is gone from there as well.
    edit.setText("7.25");
    EXPECT_DOUBLE_EQ(edit.Value(), 0);
    EXPECT_DOUBLE_EQ(edit.LastValue(), 0);
}

// The parser takes no group separator, so 1.500,00 is no number to it. A value such as 999 is
// shown without one and does not meet this.
TEST_F(FloatEditTest, NumberWithGroupSeparatorReadsBackAsZero) {
    edit.SetFloatFormat(F::ffNumber);
    edit.SetValue(1500);
    EXPECT_EQ(edit.text(), "1.500,00");
    EXPECT_DOUBLE_EQ(edit.Value(), 0);
}

TEST_F(FloatEditTest, LetsOnlyNumberKeysThrough) {
    edit.clear();
    // Keys are judged one by one, not by the text they add up to: "12,5e-E+" is let in although it
    // is no number. The point, the x and the blank are held back.
    for (const char* key : {"1", "2", ".", "x", " ", ",", "5", "e", "-", "E", "+"}) Type(key);
    EXPECT_EQ(edit.text(), "12,5e-E+");
    Type("\b", Qt::Key_Backspace);  // a control character passes
    EXPECT_EQ(edit.text(), "12,5e-E");
    edit.setLocale(kPoint);  // the separator is read at every key
    Type(".");
    Type(",");
    EXPECT_EQ(edit.text(), "12,5e-E.");
}

TEST_F(FloatEditTest, EnterIsDroppedUnlessADefaultButtonTakesIt) {
    int returns = 0;
    QObject::connect(&edit, &QLineEdit::returnPressed, [&] { ++returns; });
    edit.setText("1");
    Type("\r", Qt::Key_Return);
    EXPECT_EQ(returns, 0);
    EXPECT_EQ(edit.text(), "1");

    QDialog dialog;
    auto* field = new TFloatEdit(&dialog);
    auto* ok = new QPushButton("OK", &dialog);
    ok->setDefault(true);
    int clicks = 0;
    QObject::connect(ok, &QPushButton::clicked, [&] { ++clicks; });
    // QDialog clicks its default button only while that is visible, so the dialog has to be shown
    // before Enter is sent.
    dialog.show();
    field->setFocus();
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, "\r");
    QApplication::sendEvent(field, &enter);
    EXPECT_EQ(clicks, 1);
}

TEST_F(FloatEditTest, PasteIsNotCheckedButIgnoredWhenReadOnly) {
    QApplication::clipboard()->setText("abc");
    edit.clear();
    // Pasted text does not pass the filter for typed keys, so nonsense gets in and shows only at
    // reading, as 0.
    edit.paste();
    EXPECT_EQ(edit.text(), "abc");
    EXPECT_DOUBLE_EQ(edit.Value(), 0);

    edit.setText("42");
    edit.setReadOnly(true);
    // With everything selected, a paste that worked would leave abc from the clipboard and a cut
    // would leave nothing; either would show below.
    edit.selectAll();
    for (const QKeySequence::StandardKey key : {QKeySequence::Paste, QKeySequence::Cut}) {
        const QKeyCombination combination = QKeySequence(key)[0];
        QKeyEvent event(QEvent::KeyPress, combination.key(), combination.keyboardModifiers());
        QApplication::sendEvent(&edit, &event);
    }
    EXPECT_EQ(edit.text(), "42");
}

TEST_F(FloatEditTest, AutoSelectOnFocusUnlessItComesFromTheMouse) {
    edit.SetValue(3.5);
    struct Case {
        Qt::FocusReason reason;
        bool autoSelect;
        bool selected;
    };
    for (const Case& c :
         {Case{Qt::TabFocusReason, true, true}, Case{Qt::OtherFocusReason, true, true},
          Case{Qt::MouseFocusReason, true, false}, Case{Qt::TabFocusReason, false, false}}) {
        // A selection left from the round before would spoil the cases that expect none.
        edit.deselect();
        edit.AutoSelect = c.autoSelect;
        QFocusEvent event(QEvent::FocusIn, c.reason);
        QApplication::sendEvent(&edit, &event);
        EXPECT_EQ(edit.hasSelectedText(), c.selected) << c.reason;
    }
}

}  // namespace
}  // namespace common
