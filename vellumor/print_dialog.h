// The viewer's print dialog: the destination (the spooler's queues and the ports LPT1..LPT4),
// what to print (all pages, the page shown, a list of pages) and the copies. It only asks;
// the job is made and sent by print_job.
#pragma once

#include "vellumor/print_job.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <string>
#include <vector>

namespace vellumor {

class TF_Print : public QDialog {
public:
    explicit TF_Print(QWidget* parent);

    // Offers `queues` and the ports (`ports[i]` says where LPTi+1 goes), the page shown and
    // the count of pages (0: not known yet). The choices made last time stay where they still
    // can.
    void Prepare(const std::vector<std::string>& queues, const std::vector<std::string>& ports,
                 int shownPage, int pageCount);
    // What the user chose; `file` and `portsDir` are left to the caller.
    PrintChoice Choice() const;

    // Checks the list of pages and closes the dialog for printing; a wrong list is said in a
    // box and the dialog stays.
    void B_PrintClick();

    QLabel* L_Printer;
    QComboBox* CB_Printer;
    QRadioButton* RB_All;
    QRadioButton* RB_Shown;
    QRadioButton* RB_List;
    QLineEdit* E_Pages;
    QLabel* L_Copies;
    QSpinBox* SE_Copies;
    QPushButton* B_Print;
    QPushButton* B_Cancel;

private:
    int shownPage_ = 1;
};

}  // namespace vellumor
