// THauptForm: Dorrith's one window. The user picks directory and files, layout, duplex,
// copies, output and paper size; "Drucken" runs the print loop. The settings live in the
// program's INI file in the current directory, read at creation and written at destruction.
#pragma once

#include "common/widgets/program_form.h"
#include "common/widgets/run_controls.h"
#include "common/widgets/size_dialog.h"

#include <QStringList>

#include <memory>
#include <string>

class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QToolButton;

namespace common {
class TFileFields;
class THinweis;
class THistoryCombo;
class TPrintRun;
class TRadioGroup;
class TVerzDialog;
}  // namespace common

namespace dorrith {

struct PrintOutcome;
struct PrintRequest;

class THauptForm : public common::TProgramForm {
    Q_OBJECT

public:
    // `programName` names the settings file (<current directory>/<programName>.INI).
    explicit THauptForm(const std::string& programName = "dorrith", QWidget* parent = nullptr);
    ~THauptForm() override;

    // The dialogs and the notice window the program creates after the form; not owned.
    void SetDialogs(common::TVerzDialog* verzDialog, common::TSizeDialog* sizeDialog,
                    common::THinweis* hinweis);
    // Where ports.ini is looked for; empty: the user's configuration folder.
    std::string PortsDir;

    // Handlers, named as the form binds them.
    void FormCreate();
    void FormShow() override;
    void FormDestroy() override;
    // Starts the print run; the window's controls stay disabled until it is over.
    void DruckBtnClick();
    void EndeBtnClick();
    void InfoBtnClick();
    void VerzWahlBtnClick();
    void FileBtnClick();
    void FormatBtnClick();
    void PrinterRGClick();
    void FileEditExit();
    void ShowPrinter();

    // Takes files chosen in the file dialog or named at start (full names, one folder): the
    // folder into the directory field, the names joined by ";" into the file field.
    void TakeFiles(const QStringList& files);

    // What "Drucken" hands the print loop, taken from the controls now.
    PrintRequest MakePrintRequest() const;
    // The window's print run (made with the notice window by SetDialogs).
    common::TPrintRun* Run() const { return run_; }

    QLabel* Label1;
    common::THistoryCombo* VerzEdit;
    QToolButton* VerzWahlBtn;
    QLabel* Label2;
    common::THistoryCombo* FileEdit;
    QToolButton* FileBtn;
    common::TRadioGroup* LayoutRG;
    QLabel* Label3;
    QSpinBox* KopEdit;
    common::TRadioGroup* DuplexRG;
    QPushButton* DruckBtn;
    common::TRadioGroup* PrinterRG;
    QLineEdit* PrtFileEdit;
    QToolButton* InfoBtn;
    QToolButton* FormatBtn;
    QLabel* Label4;
    QPushButton* EndeBtn;
    common::TFileFields* Fields;  // VerzEdit and FileEdit together

    std::string IniFileName;
    int Printer = 3;  // 0: the print file, 1..4: LPT1..LPT4
    common::TPaperSize Paper{21.0, 29.6};
    double Scale = 0;  // r of the last print run

protected:
    // Enter presses the focused button, or else "Drucken", the form's default button.
    void keyPressEvent(QKeyEvent* event) override;
    // Closing the window during a run ends the run, as closing its notice does; the window
    // closes once the run is over.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    // The run is over: the controls come back, a list that found nothing leaves the history.
    void RunFinished();

    std::string programName_;
    // The settings file could not be read at the start: it is left as it is at the end.
    bool keepSettingsFile_ = false;
    common::TVerzDialog* verzDialog_ = nullptr;
    common::TSizeDialog* sizeDialog_ = nullptr;
    common::THinweis* hinweis_ = nullptr;
    common::TPrintRun* run_ = nullptr;
    common::TRunControls controls_;
    bool closeAfterRun_ = false;
    QString runList_;  // the file list of the run going on
    std::shared_ptr<PrintOutcome> runOutcome_;
    // A mistyped list does not stay in the history: the list the file field last added on
    // leaving, with the history as it was before, and the list of a run that found nothing
    // (not added again when the field is left).
    QString fileExitList_;
    QStringList fileHistoryBeforeExit_;
    QString notFoundList_;
};

}  // namespace dorrith
