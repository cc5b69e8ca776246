/*
 * Asks for printer, pages and copies, and hands the answers over as a PrintChoice. Prepare fills
 * in the printers and the page shown, and should run before the dialog is displayed; Choice reads
 * the widgets whenever it is called. The Print button closes the dialog only when a printer is
 * selected and a chosen page list can be parsed. Each printer entry carries its plain name as item
 * data, which Choice turns into the destination.
 */
#include "vellumor/print_dialog.h"

#include "platform/dialogs.h"
#include "vellumor/batch.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QVBoxLayout>

namespace vellumor {

TF_Print::TF_Print(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Print"));
    // Blocks input to the parent window while the dialog is open, and leaves unrelated windows
    // usable.
    setWindowModality(Qt::WindowModal);

    L_Printer = new QLabel(QStringLiteral("P&rinter:"), this);
    CB_Printer = new QComboBox(this);
    CB_Printer->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    CB_Printer->setMinimumContentsLength(24);
    L_Printer->setBuddy(CB_Printer);

    // The three radio buttons share this box as parent, which is what makes them exclude one
    // another.
    auto* range = new QGroupBox(QStringLiteral("Pages"), this);
    RB_All = new QRadioButton(QStringLiteral("&All pages"), range);
    RB_Shown = new QRadioButton(QStringLiteral("Page &shown"), range);
    RB_List = new QRadioButton(QStringLiteral("Pa&ges:"), range);
    E_Pages = new QLineEdit(range);
    E_Pages->setPlaceholderText(QStringLiteral("e.g. 1,5-9,11003"));
    RB_All->setChecked(true);
    // Typing a list means printing it.
    connect(E_Pages, &QLineEdit::textEdited, this, [this] { RB_List->setChecked(true); });
    auto* pages = new QGridLayout(range);
    pages->addWidget(RB_All, 0, 0, 1, 2);
    pages->addWidget(RB_Shown, 1, 0, 1, 2);
    pages->addWidget(RB_List, 2, 0);
    pages->addWidget(E_Pages, 2, 1);
    pages->setColumnStretch(1, 1);

    L_Copies = new QLabel(QStringLiteral("&Copies:"), this);
    SE_Copies = new QSpinBox(this);
    SE_Copies->setRange(1, 999);
    L_Copies->setBuddy(SE_Copies);

    B_Print = new QPushButton(QStringLiteral("&Print"), this);
    B_Cancel = new QPushButton(QStringLiteral("Cancel"), this);
    B_Print->setDefault(true);
    connect(B_Print, &QPushButton::clicked, this, [this] { B_PrintClick(); });
    connect(B_Cancel, &QPushButton::clicked, this, &QDialog::reject);

    // Created without a parent: the addLayout calls below hand the inner layouts, and the widgets'
    // placement, to the dialog's column.
    auto* grid = new QGridLayout;
    grid->addWidget(L_Printer, 0, 0);
    grid->addWidget(CB_Printer, 0, 1);
    grid->addWidget(range, 1, 0, 1, 2);
    auto* copies = new QHBoxLayout;
    copies->addWidget(SE_Copies);
    copies->addStretch(1);
    grid->addWidget(L_Copies, 2, 0);
    grid->addLayout(copies, 2, 1);
    grid->setColumnStretch(1, 1);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(B_Print);
    buttons->addWidget(B_Cancel);
    auto* column = new QVBoxLayout(this);
    column->addLayout(grid);
    column->addLayout(buttons);
    // Holds the dialog at its size hint, so it cannot be resized by hand but follows its contents
    // when Prepare brings longer printer names.
    column->setSizeConstraint(QLayout::SetFixedSize);
}

void TF_Print::Prepare(const std::vector<std::string>& queues,
                       const std::vector<std::string>& ports, int shownPage, int pageCount) {
    // Read before clear() drops the items, so that the printer chosen last time can be selected
    // again.
    const QString before = CB_Printer->currentData().toString();
    CB_Printer->clear();
    for (const std::string& queue : queues) {
        const QString name = QString::fromStdString(queue);
        CB_Printer->addItem(name, name);
    }
    for (std::size_t i = 0; i < ports.size(); ++i) {
        // Ports are numbered by position: ports[0] is shown as LPT1 with its text in parentheses,
        // while the item data is just "LPT1".
        const QString port = QStringLiteral("LPT%1").arg(i + 1);
        CB_Printer->addItem(
            port + QStringLiteral(" (") + QString::fromStdString(ports[i]) + QStringLiteral(")"),
            port);
    }
    const int again = CB_Printer->findData(before);
    // Falls back to the first entry when the former printer is gone. With no entries at all the
    // index stays -1, which B_PrintClick tests for.
    CB_Printer->setCurrentIndex(again >= 0 ? again : 0);
    shownPage_ = shownPage;
    RB_Shown->setText(pageCount > 0
                          ? QStringLiteral("Page &shown (%1 of %2)").arg(shownPage).arg(pageCount)
                          : QStringLiteral("Page &shown (%1)").arg(shownPage));
}

PrintChoice TF_Print::Choice() const {
    PrintChoice choice;
    choice.destination = NamedDestination(CB_Printer->currentData().toString().toStdString());
    choice.pages = RB_Shown->isChecked()  ? PagesToPrint::Shown
                   : RB_List->isChecked() ? PagesToPrint::List
                                          : PagesToPrint::All;
    choice.shownPage = shownPage_;
    // Blanks are dropped, so "1, 5-9" is passed on as "1,5-9".
    choice.pageList = E_Pages->text().trimmed().remove(QLatin1Char(' ')).toStdString();
    choice.copies = SE_Copies->value();
    return choice;
}

void TF_Print::B_PrintClick() {
    // Without a printer the click does nothing and the dialog stays open.
    if (CB_Printer->currentIndex() < 0) return;
    // Checks the text as Choice hands it out, blanks removed, so the list accepted here is the one
    // the caller receives; the message quotes it as typed.
    if (RB_List->isChecked() && !ParsePageList(Choice().pageList)) {
        platform::MessageRequest box;
        box.caption = QStringLiteral("Print");
        box.text = QStringLiteral(
                       "\"%1\" is no list of pages: give page numbers and ranges "
                       "such as 1,5-9,11003.")
                       .arg(E_Pages->text());
        box.parent = this;
        platform::Dialogs().message(box);
        E_Pages->setFocus();
        E_Pages->selectAll();
        return;
    }
    accept();
}

}  // namespace vellumor
