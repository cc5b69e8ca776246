/*
 * Turns a double into text in one of six formats, reads such text back, and builds a line edit on
 * both that filters keystrokes. ToDecimal rounds a value to decimal digits, which Fixed,
 * Scientific and General lay out; the fixed, number and normalized formats get their digits from
 * FormatFixed and FloatToEng instead. The field keeps its number in lastValue_: SetValue and the
 * format setters rewrite the text from it through FormatFloat, while Value parses the text through
 * ParseFloat and stores the result there. Both directions ask Regional for the locale, so that
 * text is read with the separator it was written with.
 */
#include "common/widgets/float_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QPushButton>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

namespace common {
namespace {

// A value as decimal digits: 0.digits x 10^exponent; no trailing zeros in `digits`, and
// empty digits for zero.
struct DecimalDigits {
    std::string digits;
    int exponent = 0;
    bool negative = false;
};

// Rounds |value| half away from zero to at most `precision` significant digits and at most
// `decimals` digits after the point (the coarser of the two wins).
DecimalDigits ToDecimal(double value, int precision, int decimals) {
    DecimalDigits d;
    d.negative = std::signbit(value);
    // Zero, infinity and NaN all leave digits empty, so General shows each of them as "0".
    if (value == 0 || !std::isfinite(value)) return d;
    // The exact expansion of a double is finite; 60 digits decide every rounding that a
    // precision of at most 18 digits needs.
    char buffer[96];
    std::snprintf(buffer, sizeof buffer, "%.60e", std::fabs(value));
    std::string all;
    all.push_back(buffer[0]);
    const char* p = buffer + 2;
    while (*p >= '0' && *p <= '9') all.push_back(*p++);
    // Here p stands on the 'e', and atoi reads the signed power behind it. The printed form has
    // one digit before the point and DecimalDigits has none, hence the added 1: 1234.5 prints as
    // 1.2345e+03 and gets exponent 4.
    const int exponent = std::atoi(p + 1) + 1;  // digits in front of the point
    // Count of leading digits to keep. For 1234.5 with precision 10 and 2 decimals it is min(10, 4
    // + 2) = 6. For 0.0004 with 2 decimals it is -3 + 2 = -1: the value is below half of the last
    // place and becomes zero.
    const int keep = std::min(precision, exponent + decimals);
    if (keep < 0) return {std::string(), 0, d.negative};
    std::string kept = all.substr(0, static_cast<std::size_t>(keep));
    int exp = exponent;
    // The first dropped digit decides even when keep is 0: 0.006 at 2 decimals has exponent -2 and
    // keeps nothing, but the 6 rounds up, and the empty string becomes "1" with exponent -1, which
    // is 0.01.
    if (all[static_cast<std::size_t>(keep)] >= '5') {
        int i = keep - 1;
        while (i >= 0 && kept[static_cast<std::size_t>(i)] == '9')
            kept[static_cast<std::size_t>(i--)] = '0';
        if (i >= 0) {
            ++kept[static_cast<std::size_t>(i)];
        } else {
            // The carry has run through all the kept digits: 9.996 at 2 decimals turns 999 into
            // 000 and then 1000, the exponent goes from 1 to 2, and trimming leaves "1", read as
            // 10.
            kept.insert(kept.begin(), '1');
            ++exp;
        }
    }
    while (!kept.empty() && kept.back() == '0') kept.pop_back();
    if (kept.empty()) return {std::string(), 0, d.negative};
    d.digits = kept;
    d.exponent = exp;
    return d;
}

// Positions outside the stored digits read as '0'. This restores trimmed trailing zeros and,
// through negative indexes, the zeros between the point and the first digit.
char DigitAt(const DecimalDigits& d, int index) {
    return index >= 0 && index < static_cast<int>(d.digits.size())
               ? d.digits[static_cast<std::size_t>(index)]
               : '0';
}

// Pads the exponent to minDigits, held to 0..4; a longer exponent is not cut.
QString ExponentText(int exponent, int minDigits, bool plusSign) {
    QString text = QString::number(std::abs(exponent));
    text = text.rightJustified(std::clamp(minDigits, 0, 4), QLatin1Char('0'));
    if (exponent < 0) return "E-" + text;
    return (plusSign ? "E+" : "E") + text;
}

// A value that rounded to zero loses its minus, so -0.001 at 2 decimals does not show as "-0.00".
QString Sign(const DecimalDigits& d) {
    return d.negative && !d.digits.empty() ? QStringLiteral("-") : QString();
}

// d.ddd in exponent notation with at least `mantissaDigits` digits shown (trailing zeros
// dropped when 0).
QString Scientific(const DecimalDigits& d, int mantissaDigits, int expDigits, bool plusSign,
                   const QString& point) {
    QString text = Sign(d);
    const int shown = std::max<int>(mantissaDigits, static_cast<int>(d.digits.size()));
    text += QLatin1Char(DigitAt(d, 0));
    if (shown > 1) {
        text += point;
        for (int i = 1; i < shown; ++i) text += QLatin1Char(DigitAt(d, i));
    }
    // The point moves behind the first digit, so the power is one less than the stored exponent;
    // zero has no digits and shows power 0.
    const int exponent = d.digits.empty() ? 0 : d.exponent - 1;
    return text + ExponentText(exponent, expDigits, plusSign);
}

// Lays digits out without rounding: whatever lies beyond the given decimals is cut, so the caller
// has to round first or ask for enough places. For 0.05 the digits are "5" with exponent -1;
// indexes -1 and 0 give the decimals 0 and 5.
QString Fixed(const DecimalDigits& d, int decimals, const QString& point, const QString& group) {
    QString integer;
    if (d.exponent <= 0) {
        integer = QStringLiteral("0");
    } else {
        for (int i = 0; i < d.exponent; ++i) integer += QLatin1Char(DigitAt(d, i));
    }
    if (!group.isEmpty()) {
        for (int i = static_cast<int>(integer.size()) - 3; i > 0; i -= 3) integer.insert(i, group);
    }
    QString text = Sign(d) + integer;
    if (decimals > 0) {
        text += point;
        for (int i = 0; i < decimals; ++i) text += QLatin1Char(DigitAt(d, d.exponent + i));
    }
    return text;
}

QString General(double value, int precision, int expDigits, const QString& point) {
    const DecimalDigits d = ToDecimal(value, precision, 9999);
    if (d.digits.empty()) return QStringLiteral("0");
    // Plain notation holds while the integer part fits the precision and at most four zeros follow
    // the point: 0.00001234 has exponent -4 and stays plain, 0.000001234 has -5 and becomes
    // 1.234E-6.
    if (d.exponent <= precision && d.exponent >= -4) {
        const int decimals = std::max(0, static_cast<int>(d.digits.size()) - d.exponent);
        return Fixed(d, decimals, point, QString());
    }
    return Scientific(d, 0, expDigits, false, point);
}

// FloatToEng takes the separator as a single char, so one that is longer or not printable ASCII is
// replaced by a point.
char DecimalCharOf(const QLocale& locale) {
    const QString point = locale.decimalPoint();
    if (point.size() == 1 && point.at(0).unicode() > 32 && point.at(0).unicode() < 127)
        return static_cast<char>(point.at(0).unicode());
    return '.';
}

}  // namespace

QString FormatFloat(double value, TNumFloatFormat format, int digits, int decimals,
                    const QLocale& locale, std::optional<EngVariant> eng) {
    const QString point = locale.decimalPoint();
    // The upper limits keep ToDecimal within the 61 digits it has printed.
    const int precision = std::clamp(digits, 1, 15);
    const int places = std::clamp(decimals, 0, 18);
    switch (format) {
        case TNumFloatFormat::ffGeneral:
            return General(value, precision, decimals, point);
        case TNumFloatFormat::ffExponent:
            return Scientific(ToDecimal(value, precision, 9999), precision, decimals, true, point);
        case TNumFloatFormat::ffFixed:
        case TNumFloatFormat::ffNumber: {
            // The core's fixed format, so that the field and FloatToSI round alike; the
            // locale's separator is put in afterwards, since it need not be one byte.
            QString text = QString::fromLatin1(FormatFixed(value, precision, places, '.').c_str());
            // Exponent notation only gets its separator exchanged; the grouping below counts back
            // from the point or the end and would split the exponent.
            if (text.contains(QLatin1Char('E'))) return text.replace(QLatin1Char('.'), point);
            const qsizetype dot = text.indexOf(QLatin1Char('.'));
            if (dot >= 0) text.replace(dot, 1, point);
            if (format == TNumFloatFormat::ffNumber) {
                const QString group = locale.groupSeparator();
                // Skipping the minus keeps a separator from following it directly: "-123" stays as
                // it is instead of becoming "-,123". Working from right to left keeps the
                // remaining insert positions valid.
                const qsizetype start = text.startsWith(QLatin1Char('-')) ? 1 : 0;
                const qsizetype end = dot >= 0 ? dot : text.size();
                for (qsizetype i = end - 3; i > start; i -= 3) text.insert(i, group);
            }
            return text;
        }
        case TNumFloatFormat::ffCurrency: {
            // Rounds half away from zero before the locale formats the amount: 0.125 at 2 places
            // becomes 0.13. The detour through text uses a point and the C locale, so the user's
            // separators play no part.
            const DecimalDigits d = ToDecimal(value, 18, places);
            const double rounded =
                ParseFloat(Fixed(d, places, QStringLiteral("."), QString()), QLocale::c());
            return locale.toCurrencyString(rounded, locale.currencySymbol(), places);
        }
        case TNumFloatFormat::ffNormalized: {
            const char point = DecimalCharOf(locale);
            const std::string text =
                eng ? FloatToEng(*eng, point, digits, value) : FloatToEng(point, digits, value);
            return QString::fromLatin1(text.data(), static_cast<qsizetype>(text.size()));
        }
    }
    return {};
}

double ParseFloat(const QString& text, const QLocale& locale, bool* ok) {
    QLocale strict = locale;
    // Without this a German locale would take the point in "1.234" for grouping and read 1234; now
    // such text is no number.
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool parsed = false;
    const double value = strict.toDouble(text.trimmed(), &parsed);
    parsed = parsed && std::isfinite(value);
    if (ok) *ok = parsed;
    return parsed ? value : 0.0;
}

TFloatEdit::TFloatEdit(QWidget* parent) : QLineEdit(parent) {
    SetFloatFormat(TNumFloatFormat::ffFixed);
    SetDigits(10);
    SetDecimal(2);
    SetAlignment(Qt::AlignLeft);
    SetValue(0);
}

QLocale TFloatEdit::Regional() const {
    // The default locale is the program's language (Qt's dialogs), not the user's regional
    // settings.
    return testAttribute(Qt::WA_SetLocale) ? locale() : QLocale::system();
}

// Overwrites lastValue_ with what the text says, including its rounding: after 1.239 is shown as
// 1.24, both become 1.24. Text that is no number sets it to 0.
double TFloatEdit::Value() {
    lastValue_ = ParseFloat(text(), Regional());
    return lastValue_;
}

void TFloatEdit::SetValue(double value) {
    lastValue_ = value;
    ShowValue();
}

// Works from lastValue_ and not from the text, so typing that Value has not yet read is lost when
// a setter calls this.
void TFloatEdit::ShowValue() {
    setText(FormatFloat(lastValue_, format_, digits_, decimal_, Regional(), Eng));
}

void TFloatEdit::SetDigits(std::uint16_t digits) {
    if (digits == digits_) return;
    digits_ = digits;
    ShowValue();
}

void TFloatEdit::SetDecimal(std::uint16_t decimal) {
    if (decimal == decimal_) return;
    decimal_ = decimal;
    ShowValue();
}

void TFloatEdit::SetFloatFormat(TNumFloatFormat format) {
    if (format == format_) return;
    format_ = format;
    ShowValue();
}

void TFloatEdit::SetAlignment(Qt::Alignment alignment) {
    if (alignment == alignment_) return;
    alignment_ = alignment;
    ShowValue();
    // Qt reads AlignLeft as the leading edge, so right-to-left fields exchange the sides.
    setAlignment(alignment | Qt::AlignVCenter);
}

bool TFloatEdit::IsNumberKey(QChar key) const {
    const char16_t c = key.unicode();
    // Ctrl shortcuts and Backspace arrive as control characters and must pass; carriage return is
    // the exception.
    if (c < 32) return c != 13;
    if (c == '+' || c == '-' || c == 'E' || c == 'e' || (c >= '0' && c <= '9')) return true;
    const QString point = Regional().decimalPoint();
    return point.size() == 1 && point.at(0) == key;
}

// Searches the whole window. A default button that is hidden or disabled does not count, and the
// field then handles Enter itself.
bool TFloatEdit::EnterGoesToDefaultButton() const {
    const QList<QPushButton*> buttons = window()->findChildren<QPushButton*>();
    return std::any_of(buttons.begin(), buttons.end(), [](const QPushButton* b) {
        return b->isDefault() && b->isVisible() && b->isEnabled();
    });
}

void TFloatEdit::keyPressEvent(QKeyEvent* event) {
    // Swallowed without a beep, and accepted so that the parent does not get the shortcut either.
    if (isReadOnly() &&
        (event->matches(QKeySequence::Cut) || event->matches(QKeySequence::Paste))) {
        event->accept();
        return;
    }
    const bool enter = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    if (enter && EnterGoesToDefaultButton()) {
        // The dialog's default button takes Enter before the field sees it.
        event->ignore();
        return;
    }
    const QString text = event->text();
    // Delete (127) and keys that type nothing are editing keys, not characters.
    const bool typesCharacter = !enter && !text.isEmpty() && text != QStringLiteral("\x7f") &&
                                !(event->modifiers() & Qt::AltModifier);
    // Enter gets this far only without a usable default button and is then refused with a beep.
    // Keys that type nothing start as accepted and go on to QLineEdit.
    bool accepted = !enter;
    if (typesCharacter)
        accepted =
            std::all_of(text.begin(), text.end(), [this](QChar c) { return IsNumberKey(c); });
    if (!accepted) {
        QApplication::beep();
        event->accept();
        return;
    }
    QLineEdit::keyPressEvent(event);
}

void TFloatEdit::focusInEvent(QFocusEvent* event) {
    const Qt::FocusReason reason = event->reason();
    if (!AutoSelect) {
        // The line edit would select on its own when tabbed into; without AutoSelect it must not.
        QFocusEvent plain(event->type(), Qt::OtherFocusReason);
        QLineEdit::focusInEvent(&plain);
        return;
    }
    QLineEdit::focusInEvent(event);
    // A click keeps the caret where it was set, and returning from a popup or another window keeps
    // the user's selection; Tab, shortcuts and setFocus select everything.
    if (reason != Qt::MouseFocusReason && reason != Qt::PopupFocusReason &&
        reason != Qt::ActiveWindowFocusReason)
        selectAll();
}

}  // namespace common
