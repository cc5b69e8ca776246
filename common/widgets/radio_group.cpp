#include "common/widgets/radio_group.h"

#include <QFontMetrics>
#include <QRadioButton>

#include <algorithm>

namespace common {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, int columns,
                         QWidget* parent)
    : QGroupBox(caption, parent), columns_(std::max(1, columns)) {
    group_.setExclusive(true);
    for (const QString& item : items) {
        auto* button = new QRadioButton(item, this);
        group_.addButton(button, static_cast<int>(buttons_.size()));
        buttons_.append(button);
    }
    connect(&group_, &QButtonGroup::idClicked, this, [this](int) { emit Click(); });
    ArrangeButtons();
}

int TRadioGroup::ItemIndex() const {
    return group_.checkedId();
}

void TRadioGroup::SetItemIndex(int index) {
    if (index >= 0 && index < Count()) {
        buttons_.at(index)->setChecked(true);
        return;
    }
    // An exclusive group does not let its last checked button go.
    group_.setExclusive(false);
    for (QRadioButton* button : std::as_const(buttons_)) button->setChecked(false);
    group_.setExclusive(true);
}

QRect TRadioGroup::ItemRect(int index) const {
    // The classic arrangement: the rows share the height below the caption, the columns the
    // width inside the frame; a column is filled before the next one starts.
    const int count = std::max(1, Count());
    const int perColumn = (count + columns_ - 1) / columns_;
    const int textHeight = fontMetrics().height();
    const int buttonWidth = (width() - 10) / columns_;
    const int rest = height() - textHeight - 5;
    const int buttonHeight = rest / perColumn;
    const int topMargin = textHeight + 1 + (rest % perColumn) / 2;
    return QRect((index / perColumn) * buttonWidth + 8,
                 (index % perColumn) * buttonHeight + topMargin, buttonWidth, buttonHeight);
}

void TRadioGroup::ArrangeButtons() {
    // A button is only as wide as its caption, so a control placed in a free row beside it
    // (the file name next to " Datei:") does not lie under it.
    for (int i = 0; i < Count(); ++i) {
        QRadioButton* button = buttons_.at(i);
        QRect area = ItemRect(i);
        area.setWidth(std::min(area.width(), button->sizeHint().width()));
        button->setGeometry(area);
    }
}

void TRadioGroup::resizeEvent(QResizeEvent* event) {
    QGroupBox::resizeEvent(event);
    ArrangeButtons();
}

}  // namespace common
