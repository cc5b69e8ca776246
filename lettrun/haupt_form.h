// THauptForm: Lettrun's one window. The user picks directory and text files, layout,
// character set, printer and orientation, margins, font and tab width; "Drucken" runs the
// print loop. The settings live in lettrun.ini in the documents folder, read at creation and
// written at destruction.
#pragma once

#include "common/print/event_pacer.h"
#include "common/widgets/program_form.h"
#include "common/widgets/run_controls.h"
#include "lettrun/print_loop.h"
#include "lettrun/settings.h"

#include <QFont>
#include <QStringList>

#include <string>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QToolButton;
class QFrame;

namespace common {
class TFileFields;
class TFilterDialog;
class THinweis;
class THistoryCombo;
class TPrintRun;
class TRadioGroup;
class TRandDialog;
class TVerzDialog;
}  // namespace common

namespace lettrun {

// The sizes the font dialog offers.
inline constexpr int kMinFontSize = 6;
inline constexpr int kMaxFontSize = 14;

class THauptForm : public common::TProgramForm {
    Q_OBJECT

public:
    // `settingsFolder` holds the settings file (empty: the documents folder).
    explicit THauptForm(const std::string& programName = "lettrun",
                        const std::string& settingsFolder = {}, QWidget* parent = nullptr);
    ~THauptForm() override;

    // The dialogs and the notice window the program creates after the form; not owned.
    // `runClock` paces the progress of the print runs (tests bring their own).
    void SetDialogs(common::TVerzDialog* verzDialog, common::THinweis* hinweis,
                    common::TRandDialog* randDialog, common::TFilterDialog* filterDialog,
                    common::print::MillisecondClock runClock = common::print::SteadyMilliseconds);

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
    void btnFilterClick();
    void EinstellBtnClick();
    void RandBtnClick();
    void FontBtnClick();
    void TabBtnClick();
    void RBHClick();

    void ShowFormat();
    void GetPaperSize();

    // Takes files chosen in the file dialog or named at start (full names, one folder): the
    // folder into the directory field, the names joined by blanks into the file field.
    void TakeFiles(const QStringList& files);

    // What "Drucken" hands the print loop, taken from the form now.
    PrintRequest MakePrintRequest() const;
    QString PrinterName() const;
    // The window's print run (made with the notice window by SetDialogs).
    common::TPrintRun* Run() const { return run_; }

    QLabel* Label1;
    common::THistoryCombo* VerzEdit;
    QToolButton* VerzWahlBtn;
    QLabel* Label2;
    common::THistoryCombo* FileEdit;
    QToolButton* FileBtn;
    QToolButton* btnFilter;
    common::TRadioGroup* LayoutRG;
    common::TRadioGroup* UmlautRG;
    QFrame* Panel2;
    QLineEdit* PFont;
    QToolButton* EinstellBtn;
    QPushButton* DruckBtn;
    QGroupBox* FormatGB;
    QLabel* HochImg;
    QLabel* QuerImg;
    QRadioButton* RBH;
    QRadioButton* RBQ;
    QToolButton* FontBtn;
    QToolButton* TabBtn;
    QToolButton* RandBtn;
    QToolButton* InfoBtn;
    QPushButton* EndeBtn;
    QFrame* Panel1;
    QLineEdit* Drucker;
    common::TFileFields* Fields;  // VerzEdit and FileEdit together

    std::string IniFileName;
    Config Settings;       // orientation, tab width, margins, feed, filter, printer index, ...
    QFont PrintFont;       // the print font
    QStringList Printers;  // "PDF" and the CUPS queues
    double PaperWidth = 28.0, PaperHeight = 20.0;  // printable area, cm

protected:
    // Closing the window during a run ends the run, as closing its notice does; the window
    // closes once the run is over.
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();
    // The run is over: the controls come back and the print button is released.
    void RunFinished();
    void ShowFont();
    void SelectPrinter();
    // The folder of the "PDF" printer: the one set up, or the documents folder.
    std::string PdfFolder() const;

    std::string programName_;
    std::string settingsFolder_;
    bool keepSettingsFile_ = false;
    common::TVerzDialog* verzDialog_ = nullptr;
    common::THinweis* hinweis_ = nullptr;
    common::TRandDialog* randDialog_ = nullptr;
    common::TFilterDialog* filterDialog_ = nullptr;
    common::TPrintRun* run_ = nullptr;
    common::TRunControls controls_;
    bool closeAfterRun_ = false;
};

}  // namespace lettrun
