// The page window: one rendered page at a time, with buttons for the previous and the next
// page, the page counter (which also takes a page number to go to), the choice of
// resolution, the zoom and the page's turn, and paging by keyboard and mouse wheel.
#pragma once

#include "vellumor/find_bar.h"
#include "vellumor/page_image.h"
#include "vellumor/zoom.h"

#include <QAction>
#include <QComboBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTimer>
#include <QWidget>

#include <string>

namespace vellumor {

class TF_Main;
class ViewerPrint;

class TF_View : public QWidget {
public:
    // A window of its own, owned by `owner`; hidden until the first rendering.
    explicit TF_View(TF_Main& owner);

    void B_PreviousClick();
    void B_NextClick();
    void CB_ResChange();
    // The counter: "4 of 120", or with the page's own label "iv (4 of 120)".
    void ShowPageNumber();
    // Makes the counter wide enough for the open document's labels.
    void FitCounter();

    // Shows the window: maximized the first time, raised afterwards.
    void ShowView();
    // Sizes the picture (and the scrolled area) to `width` x `height` pixels.
    void SizeImage(int width, int height);
    // The antialiasing item shows the component's choice.
    void ShowAntialias();
    void ShowSequential();
    // The progress bar: pages rendered of the pages asked for; the Stop command while any are.
    void ShowProgress();
    // The title names the file.
    void ShowFile(const QString& fileName);
    // Says why the document renders in sequence; an empty text hides the note.
    void ShowNote(const QString& text);
    // No page: an empty picture and counter (a document that holds none).
    void ClearPage();
    // Puts the cursor into the page counter to type the page to go to (Ctrl+G).
    void AskPage();
    // Goes to the page typed into the counter; anything else leaves the page as it is.
    void L_PageEnter();
    // File > Print: the print dialog for the open document and the page shown.
    void A_PrintClick();

    // Paging with keys: true when `key` was one of them.
    bool PageKey(int key);
    // Paging with the wheel: scrolls within the page, turns it at its end.
    bool PageWheel(int delta);

    // The zoom (view_zoom.cpp). Setting one renders what is shown at the resolution it needs
    // and remembers it; a fit follows the window's size.
    const Zoom& CurrentZoom() const { return zoom_; }
    void SetZoom(const Zoom& zoom);
    // The zoom a file is opened at (remembered for it): taken for the next rendering, nothing
    // rendered now.
    void TakeZoom(const Zoom& zoom);
    void ZoomInClick();
    void ZoomOutClick();
    // The percentage the page is shown at now (a fit's own).
    double ShownPercent() const;
    // Ctrl+wheel: a notch (or a touchpad's steps adding up to one) zooms by a step.
    void ZoomWheel(int delta);
    // A fit waits for the window's size to settle, or for a page just shown.
    bool ZoomPending() const { return zoomTimer_->isActive(); }
    // A document is indexed, its first page not yet rendered.
    void ZoomForDocument();
    // Turns every page of the document by a quarter clockwise (1) or anticlockwise (-1).
    void RotateClick(int quarterTurns);

    QMenuBar* MenuBar;
    QAction* A_Open;
    QAction* A_Print;
    QAction* A_Antialias;
    QAction* A_Sequential;
    QAction* A_Stop;
    QAction* A_GotoPage;
    QAction* A_ZoomIn;
    QAction* A_ZoomOut;
    QAction* A_FitWidth;
    QAction* A_FitPage;
    QAction* A_ActualSize;
    QAction* A_RotateLeft;
    QAction* A_RotateRight;
    QAction* A_Find;
    QAction* A_FindNext;
    QAction* A_FindPrevious;
    QFrame* Panel1;
    QPushButton* B_Previous;
    QLineEdit* L_Page;
    QPushButton* B_Next;
    QLabel* Label1;
    QComboBox* CB_Res;
    QLabel* L_Zoom;
    QLabel* L_Note;
    FindBar* Find;
    QScrollArea* ScrollBox1;
    PageImage* Image;
    QProgressBar* pb;
    ViewerPrint* Printing;

    bool Updating = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    // The next or previous page, scrolled to its top or its bottom.
    void Turn(bool forward);
    void CreateZoomActions(QMenu* view);
    // The resolution the zoom needs for the page shown; renders again when it is another.
    void ApplyZoom();
    // The percentage and the resolution box show the zoom.
    void ShowZoom();
    // The page shown (turned) in points, or a guess before there is one.
    ZoomView ZoomRoom() const;
    double PixelRatio() const;

    TF_Main& owner_;
    QWidget* canvas_;
    bool shownOnce_ = false;
    int wheelTurn_ = 0;  // wheel steps gathered at the end of a page
    int wheelZoom_ = 0;  // Ctrl+wheel steps gathered
    Zoom zoom_;
    // A fit follows the window's size once it has stopped changing.
    QTimer* zoomTimer_;
};

}  // namespace vellumor
