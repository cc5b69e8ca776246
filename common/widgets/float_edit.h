// TFloatEdit: a one-line field that holds a real number. Only number characters can be typed;
// the value is shown in one of six formats and read back as a number.
#pragma once

#include <QLineEdit>
#include <QLocale>

#include "common/core/win_math.h"

#include <cstdint>
#include <optional>

namespace common {

enum class TNumFloatFormat { ffGeneral, ffExponent, ffFixed, ffNumber, ffCurrency, ffNormalized };

// `value` as the field shows it in `format`, with the separators and currency of `locale`.
// digits: significant digits (ffExponent, ffFixed, ffNumber, ffGeneral, ffNormalized);
// decimals: digits after the separator (ffFixed, ffNumber, ffCurrency) or the least number of
// exponent digits (ffGeneral, ffExponent). ffNormalized uses FloatToEng of `eng`, or of the
// program's own variant when none is given.
QString FormatFloat(double value, TNumFloatFormat format, int digits, int decimals,
                    const QLocale& locale, std::optional<EngVariant> eng = std::nullopt);

// The field's text as a number: blanks around it, a sign, digits with the locale's decimal
// separator and an exponent are allowed; group separators and currency are not.
// Text that is no number gives 0 (and false in `ok`).
double ParseFloat(const QString& text, const QLocale& locale, bool* ok = nullptr);

class TFloatEdit : public QLineEdit {
    Q_OBJECT

public:
    explicit TFloatEdit(QWidget* parent = nullptr);

    // The regional settings are the system's unless a test or the form sets the widget's
    // locale (QWidget::setLocale), read at each use.
    double Value();  // parses the text; not a number gives 0
    void SetValue(double value);
    double LastValue() const { return lastValue_; }
    QLocale Regional() const;

    std::uint16_t Digits() const { return digits_; }
    void SetDigits(std::uint16_t digits);
    std::uint16_t Decimal() const { return decimal_; }
    void SetDecimal(std::uint16_t decimal);
    TNumFloatFormat FloatFormat() const { return format_; }
    void SetFloatFormat(TNumFloatFormat format);
    Qt::Alignment Alignment() const { return alignment_; }
    void SetAlignment(Qt::Alignment alignment);

    bool AutoSelect = true;
    // The variant of FloatToEng for ffNormalized; none: the program's own.
    std::optional<EngVariant> Eng;

    // True for the characters a number may be typed with, and for control characters
    // other than carriage return.
    virtual bool IsNumberKey(QChar key) const;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;

private:
    void ShowValue();
    bool EnterGoesToDefaultButton() const;

    std::uint16_t digits_ = 0;
    std::uint16_t decimal_ = 0;
    TNumFloatFormat format_ = TNumFloatFormat::ffGeneral;
    Qt::Alignment alignment_ = Qt::AlignLeft;
    double lastValue_ = 0;
};

}  // namespace common
