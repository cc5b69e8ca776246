/*
 * Asks for two lengths in a dialog whose controls are made once and reused. Execute sets both
 * captions and both fields, shows the dialog through ShowModal and writes the fields back only on
 * acceptance. Each show event returns the focus to the first field.
 */
#include "common/widgets/size_dialog.h"

#include "common/widgets/bit_buttons.h"
#include "common/widgets/float_edit.h"
#include "platform/form_scale.h"

#include <QGroupBox>
#include <QLabel>

namespace common {
namespace {

// Fixed format with one decimal: in the C locale 21 shows as 21.0 and 29.6 as 29.6.
TFloatEdit* MakeCentimetreEdit(QWidget* parent) {
    auto* edit = new TFloatEdit(parent);
    edit->SetFloatFormat(TNumFloatFormat::ffFixed);
    edit->SetDigits(5);
    edit->SetDecimal(1);
    return edit;
}

}  // namespace

TSizeDialog::TSizeDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Papiergröße"));
    const platform::FormScale s(platform::kSansSerifBold8, font());
    s.FixClientSize(this, 218, 140);

    GroupBox = new QGroupBox(QStringLiteral("Papiergröße"), this);

    GroupBox->setObjectName(QStringLiteral("GroupBox"));
    s.Place(GroupBox, 10, 10, 201, 86);
    Label1 = new QLabel(QStringLiteral("Länge:"), GroupBox);
    Label1->setObjectName(QStringLiteral("Label1"));
    s.PlaceAt(Label1, 15, 25);
    // The field captioned "Länge:" carries the Height member. Qt's default tab order follows
    // creation, so this field comes before the width although TPaperSize lists the width first.
    HeightEdit = MakeCentimetreEdit(GroupBox);
    HeightEdit->setObjectName(QStringLiteral("HeightEdit"));
    s.Place(HeightEdit, 75, 20, 71, 21);
    Label3 = new QLabel(QStringLiteral("cm"), GroupBox);
    Label3->setObjectName(QStringLiteral("Label3"));
    s.PlaceAt(Label3, 160, 25);
    Label2 = new QLabel(QStringLiteral("Breite:"), GroupBox);
    Label2->setObjectName(QStringLiteral("Label2"));
    s.PlaceAt(Label2, 15, 55);
    WidthEdit = MakeCentimetreEdit(GroupBox);
    WidthEdit->setObjectName(QStringLiteral("WidthEdit"));
    s.Place(WidthEdit, 75, 50, 71, 21);
    Label4 = new QLabel(QStringLiteral("cm"), GroupBox);
    Label4->setObjectName(QStringLiteral("Label4"));
    s.PlaceAt(Label4, 160, 55);
    // The labels are made before their fields, so the buddies can be set only once both fields
    // exist.
    Label1->setBuddy(HeightEdit);
    Label2->setBuddy(WidthEdit);

    OKBtn = MakeOkButton(this);

    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    s.Place(OKBtn, 34, 105, 77, 27);
    CancelBtn = MakeCancelButton(this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    s.Place(CancelBtn, 115, 105, 95, 27);
}

bool TSizeDialog::Execute(const QString& caption, const QString& groupCaption, TPaperSize& size) {
    // Both captions are passed on every call, so the same dialog can ask for a sheet at one time
    // and for a box at another.
    platform::SetFixedFormCaption(this, caption);
    GroupBox->setTitle(groupCaption);
    HeightEdit->SetValue(size.Height);
    WidthEdit->SetValue(size.Width);
    // On rejection size stays untouched; the fields may keep typed text, which the next Execute
    // overwrites.
    if (ShowModal() != QDialog::Accepted) return false;
    size.Height = HeightEdit->Value();
    size.Width = WidthEdit->Value();
    return true;
}

void TSizeDialog::FormActivate() {
    HeightEdit->setFocus(Qt::OtherFocusReason);
}

void TSizeDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Follows the base class handling and runs on each showing, so the length field has the focus
    // even when the dialog was last left on another control.
    FormActivate();
}

}  // namespace common
