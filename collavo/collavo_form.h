// TCollavoForm: the composer's one window. A toolbar, the menu, the sheet view with its two
// scroll bars and a status bar naming the output. The form holds the sheet and the view's and
// editing's state; the sheet's own operations, the plot and the job live in the core. Its
// handlers are spread over three files: collavo_form.cpp (commands, settings, start and end),
// sheet_view.cpp (fitting, zooming, painting, pixel conversions) and sheet_editing.cpp (mouse,
// keys, the text popup, a new sheet).
#pragma once

#include "collavo/plot.h"
#include "collavo/settings.h"
#include "collavo/sheet.h"
#include "collavo/sheet_view.h"
#include "common/print/output.h"
#include "common/widgets/size_dialog.h"

#include <QImage>
#include <QMainWindow>
#include <QPoint>
#include <QSize>

#include <memory>
#include <optional>
#include <string>

class QAction;
class QLabel;
class QMenu;
class QScrollBar;
class QToolButton;

namespace common {
class TFilterDialog;
class THinweis;
class THistoryList;
class TPrintRun;
class TVerzDialog;
}  // namespace common

namespace collavo {

class TNummerEingabe;
class TPSFontDialog;
class FigurePreviews;

class TCollavoForm : public QMainWindow {
    Q_OBJECT

public:
    // `programName` names the settings file (<documents folder>/<programName>.INI);
    // `personalFolder` stands for the documents folder (empty: the desktop's own).
    explicit TCollavoForm(const std::string& programName = "collavo",
                          const std::string& personalFolder = {}, QWidget* parent = nullptr);
    ~TCollavoForm() override;

    // The dialogs the program creates after the form; not owned. Missing ones are not shown.
    void SetDialogs(common::TVerzDialog* verzDialog, common::TFilterDialog* filterDialog,
                    common::TSizeDialog* sizeDialog, TNummerEingabe* numberDialog,
                    TPSFontDialog* fontDialog);

    // Start, activation, end (collavo_form.cpp).
    void FormCreate();
    void FormActivate();
    // True when the window may close; asks "Blatt speichern?" for a changed sheet.
    bool FormClose();
    void FormDestroy();

    // Commands of the menu and the toolbar (collavo_form.cpp).
    void LoadBtnClick();
    void SaveItemClick();
    void SaveAsBtnClick();
    void LoadDataListClick(const QString& fileName);
    void InsertBtnClick();
    void InsertTextItemClick();
    void UpdateBtnClick();
    void EndBtnClick();
    void PSFontItemClick();
    void PrintBtnClick();
    // The window's print run and its notice.
    common::TPrintRun& Run() const { return *run_; }
    common::THinweis& Notice() const { return *notice_; }
    void EpsPfadItemClick();
    void FilterItemClick();
    void HochItemClick();
    void QuerItemClick();
    void A4FormItemClick();
    void IndiItemClick();
    void RasterItemClick();
    void BoxsizeItemClick();
    void SelectPrinter(int printer);  // LPT11Click .. LPT41Click (1..4), PrintFileSelectClick (0)
    void InfoClick();
    void ShowOutputTarget();
    // Loads `fileName` into the window: the sheet, the caption, orientation and the view.
    // A file that cannot be a sheet file is reported, the sheet stays as it is, and the
    // result is false.
    bool OpenSheet(const QString& fileName);

    // The view (sheet_view.cpp).
    void SetupView();
    void FormResize();
    void ApplyZoom();
    void FitItemClick();
    void LargerItemClick();
    void SmallerItemClick();
    // Draws the whole view except the outline that follows the mouse.
    void PaintSheet(QPainter& painter);
    void DrawBox(const TEPSBox& box, int colorIndex);
    void DrawRubberBand(TRubberBand& band, PenMode mode);
    // Sheet coordinates (cm from the ruler origin) of a pixel of the paint box, and back.
    QPointF ScreenToSheet(QPoint pixel);
    QPoint SheetToScreen(double x, double y);
    // The sheet changed: draw it again.
    void Repaint();
    // The device rectangle the outline covers (for repainting only that).
    QRect RubberBandRect(const TRubberBand& band);

    // Editing (sheet_editing.cpp).
    void GrafikFeldMouseMove(QPoint pixel);
    void GrafikFeldMouseDown(Qt::MouseButton button, QPoint pixel);
    void FormKeyDown(int key);
    void DeltextItemClick();
    void CopyTextItemClick();
    void EdiTextItemClick();
    void TextFontItemClick();
    void ClearBtnClick();
    // Starts placing box `index`; `fresh` marks a new box (cancelling removes it).
    void StartPlacing(int index, bool fresh);
    bool Placing() const { return MovingIndex >= 0; }
    // How often the sheet was drawn in full (moving the outline does not draw it).
    int SheetRenders() const { return sheetRenders_; }
    // Draws box `index` once more in the highlight colour, at once.
    void HighlightBox(int index);

    // Controls.
    QWidget* Panel1;
    QToolButton* ClearBtn;
    QToolButton* LoadBtn;
    QToolButton* SaveBtn;
    QToolButton* InsertBtn;
    QToolButton* TextBtn;
    QToolButton* UpdateBtn;
    QToolButton* HochBtn;
    QToolButton* QuerBtn;
    QToolButton* SpeedButton1;
    QToolButton* ZoomIn;
    QToolButton* ZoomOut;
    QToolButton* PrintBtn;
    QToolButton* EndBtn;
    TGrafikPanel* GrafikPanel;
    TGrafikFeld* GrafikFeld;
    QScrollBar* VertScrollBar;
    QScrollBar* HorzScrollBar;
    QLabel* StatusText;
    QMenu* DateiMenu;
    QMenu* ListeMenu;
    QMenu* PapierMenu;
    QMenu* DruckerMenu;
    QMenu* TextPopup;
    QAction* HochItem;
    QAction* QuerItem;
    QAction* PrinterItems[5];  // "Datei", "LPT1" .. "LPT4" by Printer value

    // The sheet (boxes, paper, default font, Modified, LastEpsFile, LastText).
    Sheet Blatt;
    // Settings.
    std::string ProgName;
    std::string IniName;
    std::string WorkDir;
    std::string Filter;
    int Printer = 3;
    std::string PrintFile;
    std::string PortsDir;  // holds ports.ini; empty: the suite's folder of the user
    int GridWidth = 5;     // mm
    Config Held;           // the settings as read at start (position, client size, state)
    std::unique_ptr<common::THistoryList> History;

    // The view.
    TPlot Plot;
    bool ViewReady = false;
    double PageAspect = 1;
    double FillX = 1;
    double FillY = 1;
    int ZoomDiv = 64;
    QSize PaintSize;
    int GridStep = 50;  // logical units
    double FrameMargin[4] = {0.5, 0.5, 0.5, 0.5};

    // Editing.
    int MovingIndex = -1;
    bool NewBoxMoving = false;
    bool CopyMoving = false;
    SizeCm SavedOrigin;
    QPoint MousePos;  // logical, snapped to the grid
    TRubberBand RubberBand;
    int PopupIndex = -1;
    QPoint ClickPos;  // screen position of the last click while not placing

protected:
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool event(QEvent* event) override;
    // Shows the text popup at a screen position; tests pick an item here instead.
    virtual void ShowTextPopup(QPoint screenPos);
    // Moves the mouse pointer to a screen position.
    virtual void MoveCursorTo(QPoint screenPos);

private:
    friend class TGrafikFeld;
    void CreateControls();
    void CreateMenu();
    void SetCaption();
    void CheckOrientation();
    QString ShortName(const std::string& fileName) const;
    // The paint box's contents without the outline, drawn again only when the sheet or the
    // view changed; the outline is put on top of it, so moving it repaints only its edges.
    void PaintGrafikFeld(QPainter& painter, const QRect& area);
    // Leaves the placing state (the box keeps the origin it has now).
    void EndPlacing();
    bool PopupBox() const;  // PopupIndex names a box
    void EnsureSheetImage();
    void AskToSave();
    // The one-line input box with the prompt "Text:"; none when cancelled.
    std::optional<std::string> AskText(const QString& caption, const std::string& preset);
    void WriteSheet(const std::string& fileName);
    // Starts the sheet's print run on a copy of the sheet. While it goes on the notice tells
    // of it and the sheet cannot be edited; closing the notice or the window, or Escape,
    // ends the run, and a close asked for then follows the run.
    void StartPrint(const common::print::OutputTarget& target);
    void PrintFinished();

    common::TVerzDialog* verzDialog_ = nullptr;
    common::TFilterDialog* filterDialog_ = nullptr;
    common::TSizeDialog* sizeDialog_ = nullptr;
    TNummerEingabe* numberDialog_ = nullptr;
    TPSFontDialog* fontDialog_ = nullptr;
    std::string personalFolder_;
    bool activated_ = false;
    bool destroyed_ = false;
    bool closeAfterPrint_ = false;
    std::unique_ptr<common::THinweis> notice_;
    std::unique_ptr<common::TPrintRun> run_;
    QImage sheetImage_;
    bool sheetImageValid_ = false;
    int sheetRenders_ = 0;
    QPoint pointerPixel_;
    // What of the sheet the last paint showed, in cm from the page corner.
    ViewArea view_;
    std::unique_ptr<FigurePreviews> previews_;

public:
    // View > "Vorschau": EPS boxes show their figures, rendered in the background.
    QAction* VorschauItem = nullptr;
    bool PreviewOn() const;
    FigurePreviews* Previews() { return previews_.get(); }
    // The program started as the render process of the previews (default: this executable).
    static void SetRendererProgram(const std::string& program);
};

}  // namespace collavo
