/*
 * Edits a font record on a private copy, font_, which goes back to the caller only on OK. Size and
 * colour reach the copy at once through their signal handlers, while family and style are read
 * from the controls after the dialog is accepted. Until then Edited() shows the new size and
 * colour but still the old family and style. The swatch on the colour button is redrawn from the
 * copy whenever the colour is set.
 */
#include "collavo/ps_font_dialog.h"

#include "collavo/plot.h"

#include "common/widgets/bit_buttons.h"
#include "common/widgets/radio_group.h"
#include "platform/dialogs.h"
#include "platform/form_scale.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QToolButton>

namespace collavo {

TPSFontDialog::TPSFontDialog(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("PSFontDialog"));
    setWindowTitle(QStringLiteral("Postscript Schriftart"));
    const platform::FormScale s(platform::kSansSerifBold8, font());
    s.FixClientSize(this, 315, 167);
    auto name = [](QWidget* w, const char* n) { w->setObjectName(QString::fromLatin1(n)); };

    FontRG = new common::TRadioGroup(QStringLiteral("Schriftart"),
                                     {QStringLiteral("Times-Roman"), QStringLiteral("Helvetica"),
                                      QStringLiteral("Courier"), QStringLiteral("Symbol")},
                                     1, this);
    name(FontRG, "FontRG");
    s.Place(FontRG, 8, 6, 120, 117);

    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Raised);
    Panel1 = panel;
    name(Panel1, "Panel1");
    s.Place(Panel1, 136, 12, 171, 111);
    BoldCB = new QCheckBox(QStringLiteral("fett"), Panel1);
    name(BoldCB, "BoldCB");
    s.Place(BoldCB, 10, 8, 70, 20);
    ItalCB = new QCheckBox(QStringLiteral("kursiv"), Panel1);
    name(ItalCB, "ItalCB");
    s.Place(ItalCB, 86, 8, 78, 20);
    Label1 = new QLabel(QStringLiteral("Größe:"), Panel1);
    name(Label1, "Label1");
    s.Place(Label1, 10, 40, 46, 20);
    SizeCB = new QComboBox(Panel1);
    name(SizeCB, "SizeCB");
    SizeCB->setEditable(true);
    // A typed size such as 11 is accepted as text without joining the list.
    SizeCB->setInsertPolicy(QComboBox::NoInsert);
    for (const char* size :
         {"6", "8", "10", "12", "14", "18", "24", "36", "48", "60", "72", "96", "120"})
        SizeCB->addItem(QString::fromLatin1(size));
    SizeCB->setEditText(QStringLiteral("10"));
    s.Place(SizeCB, 60, 38, 66, 24);
    Label1->setBuddy(SizeCB);
    Label2 = new QLabel(QStringLiteral("pt"), Panel1);
    name(Label2, "Label2");
    s.Place(Label2, 132, 40, 24, 20);
    Label3 = new QLabel(QStringLiteral("Farbe:"), Panel1);
    name(Label3, "Label3");
    s.Place(Label3, 10, 77, 46, 20);
    ColorBtn = new QToolButton(Panel1);
    name(ColorBtn, "ColorBtn");
    s.Place(ColorBtn, 60, 74, 86, 26);
    Label3->setBuddy(ColorBtn);

    OKBtn = common::MakeOkButton(this);
    name(OKBtn, "OKBtn");
    s.Place(OKBtn, 122, 132, 89, 27);
    CancelBtn = common::MakeCancelButton(this);
    name(CancelBtn, "CancelBtn");
    s.Place(CancelBtn, 214, 132, 95, 27);

    // Connected after the list and the "10" are in place, so filling the box does not run
    // SizeCBChange during construction.
    connect(SizeCB, &QComboBox::editTextChanged, this, [this] { SizeCBChange(); });
    connect(ColorBtn, &QToolButton::clicked, this, [this] { ColorBtnClick(); });
    FormCreate();
}

void TPSFontDialog::FormCreate() {
    // A second call keeps the existing pixmap, whose size also sets the button's icon size.
    if (swatch_.isNull()) swatch_ = QPixmap(76, 16);
    ColorBtn->setIconSize(swatch_.size());
}

// With the 76 by 16 pixmap the rectangle is 71 by 11, and a one-pixel pen paints one pixel more
// each way: columns 2 to 73 and rows 2 to 13, which leaves two white pixels on each side.
void TPSFontDialog::DrawSwatch() {
    swatch_.fill(Qt::white);
    QPainter painter(&swatch_);
    painter.setPen(Qt::black);
    painter.setBrush(ToQColor(font_.FontColor));
    // The border runs 2 pixels inside the bitmap's edges.
    painter.drawRect(QRect(2, 2, swatch_.width() - 5, swatch_.height() - 5));
    // Painting must be finished before the pixmap is handed to the icon.
    painter.end();
    ColorBtn->setIcon(QIcon(swatch_));
}

bool TPSFontDialog::Execute(TPSFontRec& font) {
    font_ = font;
    FontRG->SetItemIndex(font_.FontType);
    // Style is a two-bit code, 1 for italic and 2 for bold, so 3 ticks both boxes.
    switch (font_.FontStyle) {
        case 0:
            BoldCB->setChecked(false);
            ItalCB->setChecked(false);
            break;
        case 1:
            BoldCB->setChecked(false);
            ItalCB->setChecked(true);
            break;
        case 2:
            BoldCB->setChecked(true);
            ItalCB->setChecked(false);
            break;
        case 3:
            BoldCB->setChecked(true);
            ItalCB->setChecked(true);
            break;
        default:
            break;  // the boxes stay as they were
    }
    // A changed text runs SizeCBChange, which stores the same number in font_ again.
    SizeCB->setEditText(QString::number(font_.FontSize));
    DrawSwatch();
    // Centres the dialog in the area left free by task bars. For a 1920 by 1080 area at 0,0 and a
    // 315 by 167 dialog this is (959,539) minus (157,83), so (802,456). With no screen the
    // position is left alone.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    if (ShowModal() != QDialog::Accepted) return false;
    // A negative index means no family is selected; the record then keeps the one it had.
    if (FontRG->ItemIndex() >= 0) font_.FontType = static_cast<std::uint16_t>(FontRG->ItemIndex());
    const bool bold = BoldCB->isChecked();
    const bool italic = ItalCB->isChecked();
    // Rebuilt from the boxes, so the result is 0 to 3 even if the record came in with another
    // value.
    font_.FontStyle = bold && italic ? 3 : bold ? 2 : italic ? 1 : 0;
    font = font_;
    return true;
}

// Runs on each change of the text, not just at the end of typing. After "12", typing "12x" fails
// to parse, so it beeps and "12" returns.
void TPSFontDialog::SizeCBChange() {
    bool ok = false;
    const int size = SizeCB->currentText().toInt(&ok);
    // A size must fit the record's unsigned 16-bit field and be drawable: 1..65535 points.
    if (ok && size >= 1 && size <= 65535) {
        font_.FontSize = static_cast<std::uint16_t>(size);
        return;
    }
    QApplication::beep();
    const QString previous = QString::number(font_.FontSize);
    // Setting the text calls this method again, this time with the stored size. The comparison
    // stops the recursion when that size is itself out of range: a stored 0 is refused, but the
    // text already reads "0".
    if (SizeCB->currentText() != previous) SizeCB->setEditText(previous);
}

void TPSFontDialog::ColorBtnClick() {
    const std::optional<QColor> chosen = platform::Dialogs().color(ToQColor(font_.FontColor), this);
    // No colour chosen leaves both record and swatch unchanged.
    if (!chosen) return;
    font_.FontColor = FromQColor(*chosen);
    DrawSwatch();
}

}  // namespace collavo
