/*
 * Builds two captioned push buttons with the style's own icons and wires them to the dialog, which
 * is their parent and so deletes them.
 */
#include "common/widgets/bit_buttons.h"

#include <QDialog>
#include <QStyle>

namespace common {

QPushButton* MakeOkButton(QDialog* dialog) {
    auto* button = new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogOkButton),
                                   QStringLiteral("OK"), dialog);
    button->setDefault(true);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::accept);
    return button;
}

QPushButton* MakeCancelButton(QDialog* dialog) {
    auto* button = new QPushButton(dialog->style()->standardIcon(QStyle::SP_DialogCancelButton),
                                   QStringLiteral("Abbrechen"), dialog);
    // Push buttons in a dialog are auto-default; with the focus, this one would otherwise take
    // over Enter.
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, dialog, &QDialog::reject);
    return button;
}

}  // namespace common
