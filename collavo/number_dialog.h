// TNummerEingabe: the small modal dialog that asks for one or two whole numbers in spin
// fields; the composer asks for the grid width with it.
#pragma once

#include <QDialog>

class QFrame;
class QLabel;
class QPushButton;
class QSpinBox;

namespace collavo {

// How a field's increment follows its value.
enum class IncrementMode : unsigned char {
    Fixed = 0,         // the increment stays
    Decimal = 1,       // 1, 5, 50, 500, 5000
    PowersOfEight = 2  // 1, 8, 64, 512, 4096
};

// The increment a field in `mode` gets at `value`; `current` in the fixed mode.
int AdaptedIncrement(IncrementMode mode, int value, int current);

class TNummerEingabe : public QDialog {
    Q_OBJECT

public:
    explicit TNummerEingabe(QWidget* parent = nullptr);

    // Centred when x < 0, else at (x, y) kept on the screen. With `label2` empty only the
    // first field is shown. The values change only on OK.
    bool Execute(const QString& caption, const QString& label1, int& value2, int& value1, int x,
                 int y, const QString& label2);
    // One field with limits and an increment mode.
    bool AskNumber(const QString& caption, const QString& label, int x, int& value,
                   IncrementMode mode, int increment, int maximum, int minimum, int y);

    void NumFeld1Change();
    void NumFeld2Change();

    QFrame* Rahmen;
    QLabel* Descriptor1;
    QLabel* Descriptor2;
    QSpinBox* NumFeld1;
    QSpinBox* NumFeld2;
    QPushButton* OKBtn;
    QPushButton* CancelBtn;

protected:
    // Shows the dialog modally; tests answer it here instead.
    virtual int ShowModal() { return exec(); }

private:
    IncrementMode mode_ = IncrementMode::Fixed;
};

}  // namespace collavo
