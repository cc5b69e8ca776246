// The printer set-up of the suite: what a program prints on (one of its printers, and for a
// printer that writes files, the folder) and the orientation, with OK and Cancel. It shows
// only what the program uses.
#pragma once

#include "platform/dialogs.h"

#include <QDialog>

class QComboBox;
class QLabel;
class QLineEdit;
class QRadioButton;
class QStackedWidget;
class QToolButton;

namespace platform {

class PrinterSetupDialog : public QDialog {
public:
    explicit PrinterSetupDialog(const PrinterSetupRequest& request);

    // What the dialog holds now.
    PrinterSetup Setup() const;

    QComboBox* PrinterCombo;
    QStackedWidget* Details;  // the folder for the file printer, the queue's type otherwise
    QLineEdit* FolderEdit;
    QToolButton* FolderBtn;
    QLabel* QueueInfo;
    QRadioButton* PortraitRB;
    QRadioButton* LandscapeRB;

    void accept() override;

private:
    void ShowDetails();
    void ChooseFolder();

    PrinterSetupRequest request_;
};

}  // namespace platform
