/*
 * Lets the user choose a printer, an orientation and, for the printer that writes files, its
 * folder. The constructor builds the widgets from the request, and ShowDetails switches the row
 * under the name whenever the printer changes. Setup turns the widgets' present state into the
 * result; accept checks that same result before it closes the dialog. The request is kept as a
 * copy, because the file printer's name and the original folder are needed for as long as the
 * dialog lives.
 */
#include "platform/printer_setup_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPrinterInfo>
#include <QRadioButton>
#include <QStackedWidget>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace platform {

PrinterSetupDialog::PrinterSetupDialog(const PrinterSetupRequest& request)
    : QDialog(request.parent), request_(request) {
    setWindowTitle(request.caption.isEmpty() ? QStringLiteral("Druckereinrichtung")
                                             : request.caption);
    auto* layout = new QVBoxLayout(this);

    auto* printerBox = new QGroupBox(QStringLiteral("Drucker"), this);
    auto* form = new QFormLayout(printerBox);
    PrinterCombo = new QComboBox(printerBox);
    PrinterCombo->setObjectName(QStringLiteral("PrinterCombo"));
    PrinterCombo->addItems(request.printers);
    const int current = static_cast<int>(request.printers.indexOf(request.printer));
    // A printer that is no longer in the list gives index -1; the first entry is selected instead.
    PrinterCombo->setCurrentIndex(current >= 0 ? current : 0);
    auto* nameLabel = new QLabel(QStringLiteral("&Name:"), printerBox);
    nameLabel->setBuddy(PrinterCombo);
    form->addRow(nameLabel, PrinterCombo);

    // One row below the name, as high for the folder as for the queue's type.
    Details = new QStackedWidget(printerBox);
    auto* folderRow = new QWidget(Details);
    auto* folderLayout = new QHBoxLayout(folderRow);
    folderLayout->setContentsMargins(0, 0, 0, 0);
    auto* folderLabel = new QLabel(QStringLiteral("&Ordner:"), folderRow);
    FolderEdit = new QLineEdit(request.pdfDir, folderRow);
    FolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    FolderEdit->setMinimumWidth(FolderEdit->fontMetrics().horizontalAdvance(QLatin1Char('x')) * 40);
    folderLabel->setBuddy(FolderEdit);
    FolderBtn = new QToolButton(folderRow);
    FolderBtn->setObjectName(QStringLiteral("FolderBtn"));
    FolderBtn->setIcon(style()->standardIcon(QStyle::SP_DirIcon));
    FolderBtn->setToolTip(QStringLiteral("Ordner suchen"));
    folderLayout->addWidget(folderLabel);
    folderLayout->addWidget(FolderEdit, 1);
    folderLayout->addWidget(FolderBtn);
    QueueInfo = new QLabel(Details);
    QueueInfo->setObjectName(QStringLiteral("QueueInfo"));
    // The order of these two calls fixes the page numbers ShowDetails relies on: 0 is the folder
    // row, 1 the queue's type.
    Details->addWidget(folderRow);
    Details->addWidget(QueueInfo);
    form->addRow(Details);
    layout->addWidget(printerBox);

    auto* formatBox = new QGroupBox(QStringLiteral("Format"), this);
    auto* formatLayout = new QHBoxLayout(formatBox);
    PortraitRB = new QRadioButton(QStringLiteral("&Hochformat"), formatBox);
    PortraitRB->setObjectName(QStringLiteral("PortraitRB"));
    LandscapeRB = new QRadioButton(QStringLiteral("&Querformat"), formatBox);
    LandscapeRB->setObjectName(QStringLiteral("LandscapeRB"));
    (request.orientation == 0 ? PortraitRB : LandscapeRB)->setChecked(true);
    formatLayout->addWidget(PortraitRB);
    formatLayout->addWidget(LandscapeRB);
    formatLayout->addStretch(1);
    layout->addWidget(formatBox);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // accept is virtual, so the OK button reaches the override below with its folder check,
    // although the connection names QDialog.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Connected only now, because filling the combo box already changes its index and ShowDetails
    // needs Details and QueueInfo to exist. The call after the connections sets the page for the
    // initial printer.
    connect(PrinterCombo, &QComboBox::currentIndexChanged, this, [this] { ShowDetails(); });
    connect(FolderBtn, &QToolButton::clicked, this, [this] { ChooseFolder(); });
    ShowDetails();
}

// The typed folder counts only while the file printer is selected. For another printer the
// request's folder is returned, even if the user edited the field before switching. An orientation
// other than portrait is reported as 1.
PrinterSetup PrinterSetupDialog::Setup() const {
    PrinterSetup setup;
    setup.printer = PrinterCombo->currentText();
    setup.orientation = PortraitRB->isChecked() ? 0 : 1;
    setup.pdfDir = request_.pdfDir;
    const QString folder = FolderEdit->text().trimmed();
    // A folder typed relative to where the program runs is kept as the folder it names now.
    if (setup.printer == request_.filePrinter && folder != request_.pdfDir)
        setup.pdfDir =
            folder.isEmpty() ? folder : QDir::cleanPath(QDir::current().absoluteFilePath(folder));
    return setup;
}

// Shows the folder row for the file printer and the queue's description for others. The comparison
// is by name, so request_.filePrinter must be spelled as in the printer list.
void PrinterSetupDialog::ShowDetails() {
    const QString printer = PrinterCombo->currentText();
    if (printer == request_.filePrinter) {
        Details->setCurrentIndex(0);
        return;
    }
    const QPrinterInfo info = QPrinterInfo::printerInfo(printer);
    // Type and location are both optional: the comma appears only between two texts, and a queue
    // that reports neither gets the general wording.
    QString text = info.makeAndModel();
    if (!info.location().isEmpty())
        text += (text.isEmpty() ? QString() : QStringLiteral(", ")) + info.location();
    QueueInfo->setText(QStringLiteral("Typ: ") +
                       (text.isEmpty() ? QStringLiteral("Drucker des Drucksystems") : text));
    Details->setCurrentIndex(1);
}

void PrinterSetupDialog::ChooseFolder() {
    const QString dir = QFileDialog::getExistingDirectory(
        this, QStringLiteral("Verzeichnis für PDF-Dateien"), FolderEdit->text());
    // An empty result means the user cancelled, and the folder typed so far stays.
    if (!dir.isEmpty()) FolderEdit->setText(dir);
}

// Checks the path Setup would return, not the raw text, so that what is tested is what the caller
// receives. An empty folder fails the test too. Cancel does not come through here and closes the
// dialog whatever the field holds.
void PrinterSetupDialog::accept() {
    const PrinterSetup setup = Setup();
    if (setup.printer == request_.filePrinter && !QFileInfo(setup.pdfDir).isDir()) {
        // The file printer needs a folder that is there; the dialog stays open.
        MessageRequest message;
        message.text =
            QStringLiteral("Verzeichnis ") + setup.pdfDir + QStringLiteral(" nicht gefunden!");
        message.parent = this;
        Dialogs().message(message);
        FolderEdit->setFocus();
        return;
    }
    QDialog::accept();
}

}  // namespace platform
