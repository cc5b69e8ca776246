/*
 * Builds a dialog from design coordinates and passes five numbers through its fields. The
 * constructor makes the controls once; each Execute fills them, shows the dialog and reads them
 * back only after acceptance, so one instance can serve many calls. Each show event puts the focus
 * on the top margin again.
 */
#include "common/widgets/rand_dialog.h"

#include "common/widgets/bit_buttons.h"
#include "common/widgets/float_edit.h"
#include "platform/form_scale.h"

#include <QGroupBox>
#include <QLabel>

namespace common {
namespace {

// A margin field with its caption in front and its unit behind, at their design places.
TFloatEdit* MakeMarginEdit(QWidget* parent, const platform::FormScale& s, const QString& caption,
                           int labelLeft, int labelTop, int left, int top) {
    auto* label = new QLabel(caption, parent);
    s.PlaceAt(label, labelLeft, labelTop);
    auto* edit = new TFloatEdit(parent);
    edit->SetFloatFormat(TNumFloatFormat::ffFixed);
    edit->SetDigits(6);
    edit->SetDecimal(2);
    s.Place(edit, left, top, 51, 21);
    label->setBuddy(edit);
    auto* unit = new QLabel(QStringLiteral("cm"), parent);
    // The unit stands 6 design units behind the 51 wide field: with left = 60 it starts at 117,
    // level with the caption.
    s.PlaceAt(unit, left + 51 + 6, labelTop);
    return edit;
}

}  // namespace

TRandDialog::TRandDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Papierränder"));
    const platform::FormScale s(platform::kSansSerifBold8, font());
    s.FixClientSize(this, 316, 183);

    GroupBox1 = new QGroupBox(QStringLiteral("Ränder beim Drucken"), this);

    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    s.Place(GroupBox1, 5, 5, 306, 101);
    ObenEdit = MakeMarginEdit(GroupBox1, s, QStringLiteral("Oben:"), 15, 30, 60, 25);
    ObenEdit->setObjectName(QStringLiteral("ObenEdit"));
    UntenEdit = MakeMarginEdit(GroupBox1, s, QStringLiteral("Unten:"), 15, 65, 60, 60);
    UntenEdit->setObjectName(QStringLiteral("UntenEdit"));
    LinksEdit = MakeMarginEdit(GroupBox1, s, QStringLiteral("Links:"), 155, 30, 210, 25);
    LinksEdit->setObjectName(QStringLiteral("LinksEdit"));
    RechtsEdit = MakeMarginEdit(GroupBox1, s, QStringLiteral("Rechts:"), 155, 65, 210, 60);
    RechtsEdit->setObjectName(QStringLiteral("RechtsEdit"));
    // A child of the dialog, not of the group box, so these coordinates count from the dialog's
    // corner; the box ends at 5 + 101 = 106, above this row.
    EinzugEdit = MakeMarginEdit(this, s, QStringLiteral("Papiereinzug:"), 5, 125, 90, 120);
    EinzugEdit->setObjectName(QStringLiteral("EinzugEdit"));

    OKBtn = MakeOkButton(this);

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    s.Place(OKBtn, 129, 150, 77, 27);
    CancelBtn = MakeCancelButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    s.Place(CancelBtn, 215, 150, 95, 27);
}

bool TRandDialog::Execute(const QString& caption, TMargins& margins, double& feed) {
    if (!caption.isEmpty()) platform::SetFixedFormCaption(this, caption);
    // The array runs left, top, right, bottom, but the fields are handled top, bottom, left,
    // right. With {1, 2, 3, 4}, ObenEdit gets 2 and UntenEdit gets 4; the read-back below must use
    // the same indices.
    ObenEdit->SetValue(margins[1]);
    UntenEdit->SetValue(margins[3]);
    LinksEdit->SetValue(margins[0]);
    RechtsEdit->SetValue(margins[2]);
    EinzugEdit->SetValue(feed);
    // Leaving here keeps margins and feed as the caller passed them, whatever was typed.
    if (ShowModal() != QDialog::Accepted) return false;
    margins[1] = ObenEdit->Value();
    margins[3] = UntenEdit->Value();
    margins[0] = LinksEdit->Value();
    margins[2] = RechtsEdit->Value();
    feed = EinzugEdit->Value();
    return true;
}

void TRandDialog::FormActivate() {
    ObenEdit->setFocus(Qt::OtherFocusReason);
}

void TRandDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Runs after the base class has handled the event, and on every showing, so a reused dialog
    // does not open on the field left last.
    FormActivate();
}

}  // namespace common
