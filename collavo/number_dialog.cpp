/*
 * Asks for one or two whole numbers in a fixed-size modal dialog. The constructor builds the
 * fields and ties their valueChanged signals to the step handlers, which fit the arrow step to the
 * value through AdaptedIncrement and the mode both fields share. Execute places the dialog, loads
 * the fields, waits for the answer and writes back on OK. AskNumber first puts limits and a mode
 * on the first field and then goes through Execute; both settings stay on the dialog for later
 * calls.
 */
#include "collavo/number_dialog.h"

#include "common/core/win_desktop.h"
#include "common/widgets/bit_buttons.h"
#include "platform/form_scale.h"

#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QSpinBox>

#include <limits>

namespace collavo {

// The largest threshold is tested first, so the first hit decides. A value of 120 gives 50 in
// Decimal and 64 in PowersOfEight; small and negative values give 1.
int AdaptedIncrement(IncrementMode mode, int value, int current) {
    switch (mode) {
        case IncrementMode::Decimal:
            if (value > 9999) return 5000;
            if (value > 999) return 500;
            if (value > 99) return 50;
            if (value > 9) return 5;
            return 1;
        case IncrementMode::PowersOfEight:
            if (value > 4095) return 4096;
            if (value > 511) return 512;
            if (value > 63) return 64;
            if (value > 7) return 8;
            return 1;
        case IncrementMode::Fixed:
            break;
    }
    return current;
}

TNummerEingabe::TNummerEingabe(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("NummerEingabe"));
    const platform::FormScale s(platform::kSansSerifBold8, font());
    s.FixClientSize(this, 244, 134);
    auto name = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };
    auto field = [&](const char* n, int left) {
        auto* spin = new QSpinBox(this);
        name(spin, n);
        // Without limits of its own a field takes every whole number, as an unlimited spin
        // edit does; AskNumber sets the limits it needs.
        spin->setRange(std::numeric_limits<int>::min(), std::numeric_limits<int>::max());
        s.Place(spin, left, 40, 91, 22);
        return spin;
    };

    Rahmen = new QFrame(this);
    name(Rahmen, "Rahmen");
    Rahmen->setFrameShape(QFrame::Box);
    Rahmen->setFrameShadow(QFrame::Sunken);
    s.Place(Rahmen, 12, 8, 221, 71);
    Descriptor1 = new QLabel(this);
    name(Descriptor1, "Descriptor1");
    s.Place(Descriptor1, 20, 18, 100, 18);
    NumFeld1 = field("NumFeld1", 20);
    Descriptor1->setBuddy(NumFeld1);
    Descriptor2 = new QLabel(this);
    name(Descriptor2, "Descriptor2");
    s.Place(Descriptor2, 130, 18, 96, 18);
    NumFeld2 = field("NumFeld2", 130);
    Descriptor2->setBuddy(NumFeld2);

    OKBtn = common::MakeOkButton(this);
    name(OKBtn, "OKBtn");
    s.Place(OKBtn, 38, 96, 89, 27);
    CancelBtn = common::MakeCancelButton(this);
    name(CancelBtn, "CancelBtn");
    s.Place(CancelBtn, 132, 96, 101, 27);

    connect(NumFeld1, &QSpinBox::valueChanged, this, [this] { NumFeld1Change(); });
    connect(NumFeld2, &QSpinBox::valueChanged, this, [this] { NumFeld2Change(); });
}

// The present step is passed in as well, so that Fixed mode hands it back unchanged.
void TNummerEingabe::NumFeld1Change() {
    NumFeld1->setSingleStep(AdaptedIncrement(mode_, NumFeld1->value(), NumFeld1->singleStep()));
}

void TNummerEingabe::NumFeld2Change() {
    NumFeld2->setSingleStep(AdaptedIncrement(mode_, NumFeld2->value(), NumFeld2->singleStep()));
}

// Mind the order of the references: value2 comes before value1. y counts only when x is not
// negative.
bool TNummerEingabe::Execute(const QString& caption, const QString& label1, int& value2,
                             int& value1, int x, int y, const QString& label2) {
    platform::SetFixedFormCaption(this, caption);
    if (x < 0) {
        if (const QScreen* screen = QGuiApplication::primaryScreen())
            move(screen->availableGeometry().center() - rect().center());
    } else {
        if (const QScreen* screen = QGuiApplication::primaryScreen()) {
            const QSize size = screen->size();
            common::ClampToScreen(size.width(), size.height(), x, y, frameGeometry().width(),
                                  frameGeometry().height());
        }
        move(x, y);
    }
    // setValue pulls a number outside the field's range to the nearest limit, so OK can return
    // another number than came in.
    NumFeld1->setValue(value1);
    // Called by hand because setValue sends no valueChanged when the number is the one already
    // shown, yet the mode may have changed since.
    NumFeld1Change();
    NumFeld1->selectAll();
    const bool two = !label2.isEmpty();
    NumFeld2->setVisible(two);
    Descriptor2->setVisible(two);
    if (two) {
        Descriptor2->setText(label2);
        NumFeld2->setValue(value2);
        NumFeld2Change();
        NumFeld2->selectAll();
    }
    Descriptor1->setText(label1);
    NumFeld1->setFocus(Qt::OtherFocusReason);
    if (ShowModal() != QDialog::Accepted) return false;
    // A text typed but not yet taken by the field counts as it stands (within the limits).
    NumFeld1->interpretText();
    value1 = NumFeld1->value();
    if (two) {
        NumFeld2->interpretText();
        value2 = NumFeld2->value();
    }
    return true;
}

bool TNummerEingabe::AskNumber(const QString& caption, const QString& label, int x, int& value,
                               IncrementMode mode, int increment, int maximum, int minimum, int y) {
    // The range must be set before Execute loads the value: with a maximum of 10, a value of 50 is
    // shown as 10.
    NumFeld1->setRange(minimum, maximum);
    NumFeld1->setSingleStep(increment);
    mode_ = mode;
    // Execute needs a second reference, but the empty second label keeps it from being written.
    int second = value;
    return Execute(caption, label, second, value, x, y, QString());
}

}  // namespace collavo
