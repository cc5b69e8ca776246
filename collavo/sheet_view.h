// The sheet view of the composer's window: the paint box and the panel that holds it with its
// two scroll bars, and the arithmetic of fitting and zooming. The view's handlers are members
// of TCollavoForm (sheet_view.cpp).
#pragma once

#include "collavo/plot.h"

#include <QWidget>

class QScrollBar;

namespace collavo {

class TCollavoForm;

// The outline that follows the mouse while a box is placed: centre and half sizes in logical
// units of the view.
struct TRubberBand {
    int cx = 0;
    int hh = 0;
    int hw = 0;
    int cy = 0;
    bool operator==(const TRubberBand&) const = default;
};

// What of the sheet a paint shows, in cm from the page corner: what lies wholly outside it
// need not be drawn.
struct ViewArea {
    double left = -1e9, bottom = -1e9, right = 1e9, top = 1e9;
    bool Meets(double x1, double y1, double x2, double y2) const {
        return x1 <= right && x2 >= left && y1 <= top && y2 >= bottom;
    }
};

// Keeps the outline on the page: its centre is limited so that the rectangle stays inside.
void LimitToPage(TRubberBand& band, const LogicalRect& page);

// How much of the paint box the page fills at the fitted zoom: the page keeps its aspect
// and fills the box's width (FillX 1) or its height (FillY 1).
struct ViewFill {
    double FillX = 1;
    double FillY = 1;
};
ViewFill FitPage(double pageAspect, int width, int height);

// The zoom steps: ZoomDiv is a power of two from 1 to 4096, the page shown at 64 / ZoomDiv
// times the fitted size.
int LargerZoomDiv(int zoomDiv);   // halves unless below 2
int SmallerZoomDiv(int zoomDiv);  // doubles unless above 4095

// The grid step the paint shows for a step of `pixels` on the screen: coarser when the dots
// would stand closer than 10 pixels.
int ShownGridStep(int gridStep, double pixels);

// The paint box: hands its paint, mouse and wheel events to the form.
class TGrafikFeld : public QWidget {
    Q_OBJECT

public:
    TGrafikFeld(TCollavoForm& form, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    TCollavoForm& form_;
};

// The panel under the toolbar: the paint box fills it, the vertical scroll bar stands at the
// right and the horizontal one at the bottom, each only while visible. Its resize is the
// form's resize of the view.
class TGrafikPanel : public QWidget {
    Q_OBJECT

public:
    TGrafikPanel(TCollavoForm& form, QWidget* parent);
    // Places the paint box and the visible scroll bars at once, so that the paint box has
    // its new size before the next pixel conversion.
    void Arrange();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    TCollavoForm& form_;
};

}  // namespace collavo
