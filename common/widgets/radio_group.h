// TRadioGroup: a framed group of radio buttons in columns, filled column by column, with
// one selected item; the forms' choices of layout, duplex and output.
#pragma once

#include <QButtonGroup>
#include <QGroupBox>
#include <QList>
#include <QStringList>

class QRadioButton;

namespace common {

class TRadioGroup : public QGroupBox {
    Q_OBJECT

public:
    TRadioGroup(const QString& caption, const QStringList& items, int columns,
                QWidget* parent = nullptr);

    int ItemIndex() const;
    // -1 selects nothing.
    void SetItemIndex(int index);
    int Count() const { return static_cast<int>(buttons_.size()); }
    QRadioButton* Button(int index) const { return buttons_.at(index); }
    // The area of item `index` in the group's coordinates.
    QRect ItemRect(int index) const;

signals:
    // The user chose an item (not raised by SetItemIndex).
    void Click();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void ArrangeButtons();

    int columns_;
    QList<QRadioButton*> buttons_;
    QButtonGroup group_;
};

}  // namespace common
