/*
 * Lets the user pick a font family and point size while a sample follows the selection. The
 * constructor fills both lists from the request, selects the font in use, and only then connects
 * row changes to ShowSample. ChosenFont lays the two selections over the stored request font and
 * supplies the sample as well as the result. The widgets belong to Qt's parent-child tree, which
 * deletes them with the dialog.
 */
#include "platform/font_dialog.h"

#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace platform {

QString ResolvedFamily(const QFont& font) {
    return QFontInfo(font).family();
}

FontDialog::FontDialog(const FontRequest& request) : QDialog(request.parent), font_(request.font) {
    setWindowTitle(request.caption.isEmpty() ? QStringLiteral("Schriftart") : request.caption);
    auto* grid = new QGridLayout(this);
    auto* familyLabel = new QLabel(QStringLiteral("Schrift&art:"), this);
    auto* sizeLabel = new QLabel(QStringLiteral("Schrift&grad:"), this);
    FamilyList = new QListWidget(this);
    FamilyList->setObjectName(QStringLiteral("FamilyList"));
    SizeList = new QListWidget(this);
    SizeList->setObjectName(QStringLiteral("SizeList"));
    familyLabel->setBuddy(FamilyList);
    sizeLabel->setBuddy(SizeList);

    // Fonts for Latin text that scale to every size: the ones a printer draws alike.
    const QString shown = ResolvedFamily(request.font);
    QStringList families;
    for (const QString& family : QFontDatabase::families(QFontDatabase::Latin)) {
        if (!QFontDatabase::isPrivateFamily(family) && QFontDatabase::isSmoothlyScalable(family))
            families << family;
    }
    // The family in use can be missing from the filtered list, for instance when it is a bitmap
    // font. Adding it before the sort makes sure that indexOf finds a row to select.
    if (!families.contains(shown)) families << shown;
    families.sort(Qt::CaseInsensitive);
    FamilyList->addItems(families);
    FamilyList->setCurrentRow(static_cast<int>(families.indexOf(shown)));

    const int minSize = request.minSize > 0 ? request.minSize : 6;
    // A maximum below the minimum, such as an unset 0, falls back to 72.
    const int maxSize = request.maxSize >= minSize ? request.maxSize : 72;
    for (int size = minSize; size <= maxSize; ++size) SizeList->addItem(QString::number(size));
    // pointSize() is -1 for a font set in pixels, and the clamp then picks the smallest size. Row
    // 0 holds minSize, so with the default of 6 a 10-point font selects row 4.
    const int size = std::clamp(request.font.pointSize(), minSize, maxSize);
    SizeList->setCurrentRow(size - minSize);

    auto* sampleBox = new QGroupBox(QStringLiteral("Beispiel"), this);
    auto* sampleLayout = new QVBoxLayout(sampleBox);
    Sample = new QLabel(QStringLiteral("AaBbYyZz ÄäÖöÜüß 0123"), sampleBox);
    Sample->setObjectName(QStringLiteral("Sample"));
    Sample->setAlignment(Qt::AlignCenter);
    Sample->setMinimumHeight(Sample->fontMetrics().height() * 3);
    sampleLayout->addWidget(Sample);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(FamilyList, &QListWidget::currentRowChanged, this, [this] { ShowSample(); });
    connect(SizeList, &QListWidget::currentRowChanged, this, [this] { ShowSample(); });

    grid->addWidget(familyLabel, 0, 0);
    grid->addWidget(sizeLabel, 0, 1);
    grid->addWidget(FamilyList, 1, 0);
    grid->addWidget(SizeList, 1, 1);
    grid->addWidget(sampleBox, 2, 0, 1, 2);
    grid->addWidget(buttons, 3, 0, 1, 2);
    grid->setColumnStretch(0, 4);
    grid->setColumnStretch(1, 1);
    SizeList->setMaximumWidth(SizeList->fontMetrics().horizontalAdvance(QStringLiteral("00000")) +
                              SizeList->style()->pixelMetric(QStyle::PM_ScrollBarExtent) + 16);
    FamilyList->setMinimumWidth(FamilyList->fontMetrics().horizontalAdvance(QLatin1Char('M')) * 18);
    // The rows were selected before the signals were connected, so the first sample has to be
    // drawn by hand.
    ShowSample();
    FamilyList->setFocus();
}

// Starts from the request's font so that weight, slant and other attributes survive. The selected
// row carries the resolved family, so accepting without a change returns that name even when the
// request named another.
QFont FontDialog::ChosenFont() const {
    QFont chosen = font_;
    if (const QListWidgetItem* family = FamilyList->currentItem()) chosen.setFamily(family->text());
    if (const QListWidgetItem* size = SizeList->currentItem())
        chosen.setPointSize(size->text().toInt());
    return chosen;
}

// Scrolling waits until the dialog is shown, because centring depends on the height the layout has
// given the list.
void FontDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // The family in use in the middle of the list, however many come before it.
    if (QListWidgetItem* item = FamilyList->currentItem())
        FamilyList->scrollToItem(item, QAbstractItemView::PositionAtCenter);
}

void FontDialog::ShowSample() {
    QFont sample = ChosenFont();
    Sample->setFont(sample);
}

}  // namespace platform
