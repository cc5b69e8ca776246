/*
 * Turns mouse, key and menu input into changes of the sheet's boxes. Placing is a mode held in
 * MovingIndex: a left click on a box, StartPlacing or CopyTextItemClick enters it, mouse moves
 * shift an outline, and the next button press drops the box or cancels. The box keeps its origin
 * until the drop. NewBoxMoving and CopyMoving tell a cancel to remove the box, otherwise
 * SavedOrigin restores it. The menu handlers work on the box a right click stored in PopupIndex.
 */
#include "collavo/sheet_editing.h"

#include "collavo/collavo_form.h"
#include "collavo/plot_text_measure.h"
#include "collavo/ps_font_dialog.h"
#include "collavo/sheet_view.h"
#include "common/widgets/messages.h"
#include "platform/dialogs.h"

#include <QCursor>
#include <QMenu>
#include <QRegion>

namespace collavo {

// With step 10, 27 becomes 20 and -27 becomes -20. A step of zero or less switches the grid off,
// which also keeps the division from failing.
int SnapToGrid(int value, int step) {
    if (step <= 0) return value;
    return step * (value / step);
}

int HitBox(const std::vector<TEPSBox>& boxes, double x, double y) {
    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const TEPSBox& b = boxes[i];
        if (b.XOrigin <= x && x <= b.XOrigin + b.XSize && b.YOrigin <= y &&
            y <= b.YOrigin + b.YSize)
            return static_cast<int>(i);
    }
    return -1;
}

namespace {

// The thin strips along the four edges of `r`: what an outline drawn there covers.
QRegion Edges(const QRect& r) {
    if (r.isEmpty()) return {};
    constexpr int t = 5;
    QRegion region;
    region += QRect(r.left(), r.top(), r.width(), t);
    // QRect::bottom() is the last row inside, hence the + 1: for rows 0 to 99 the strip starts at
    // 95 and covers 95 to 99.
    region += QRect(r.left(), r.bottom() - t + 1, r.width(), t);
    region += QRect(r.left(), r.top(), t, r.height());
    region += QRect(r.right() - t + 1, r.top(), t, r.height());
    return region;
}

}  // namespace

void TCollavoForm::GrafikFeldMouseMove(QPoint pixel) {
    // Stored even when nothing is being placed, since CopyTextItemClick starts from it later.
    pointerPixel_ = pixel;
    if (!Placing()) return;
    ApplyZoom();
    const QPoint logical = Plot.DeviceToLogical(pixel);
    // MousePos keeps the snapped pointer without the page limit; the limit below changes
    // RubberBand alone, and a drop applies it afresh.
    MousePos = QPoint(SnapToGrid(logical.x(), GridStep), SnapToGrid(logical.y(), GridStep));
    const QRect before = RubberBandRect(RubberBand);
    RubberBand.cx = MousePos.x();
    RubberBand.cy = MousePos.y();
    LimitToPage(RubberBand, Plot.PageRect);  // as drawing it would
    const QRect after = RubberBandRect(RubberBand);
    // Repaints the old and new edges, not the area between them, and nothing while the snapped
    // outline stays put.
    if (before != after) GrafikFeld->update(Edges(before) + Edges(after));
}

// Leaves the mode without touching the box, so the caller must have set its final origin or
// removed it before.
void TCollavoForm::EndPlacing() {
    MovingIndex = -1;
    NewBoxMoving = false;
    CopyMoving = false;
    Blatt.Modified = true;
    Repaint();
}

void TCollavoForm::GrafikFeldMouseDown(Qt::MouseButton button, QPoint pixel) {
    if (Placing()) {
        TEPSBox& box = Blatt.Boxes[static_cast<std::size_t>(MovingIndex)];
        if (button == Qt::LeftButton) {
            // The box goes where the outline shows it. That is the snapped pointer, unless
            // the pointer left the page and the outline stopped at its edge.
            TRubberBand shown = RubberBand;
            shown.cx = MousePos.x();
            shown.cy = MousePos.y();
            LimitToPage(shown, Plot.PageRect);
            double x = 0, y = 0;
            Plot.LogicalToPoint(QPoint(shown.cx, shown.cy), x, y);
            // The outline is held by its centre, the box by its lower-left corner: a centre at x =
            // 12 with a width of 10 gives XOrigin 7.
            box.XOrigin = x - box.XSize / 2;
            box.YOrigin = y - box.YSize / 2;
        } else if (NewBoxMoving || CopyMoving) {
            // A new or copied box has no earlier place to return to, so cancelling takes it out of
            // the list.
            RemoveBox(Blatt, MovingIndex, &MovingIndex);
        } else {
            box.XOrigin = SavedOrigin.x;
            box.YOrigin = SavedOrigin.y;
        }
        EndPlacing();
        return;
    }

    if (!ViewReady) return;
    const QPointF p = ScreenToSheet(pixel);
    // Taken before the cursor is moved below, so that questions and menu open where the user
    // clicked.
    ClickPos = GrafikFeld->mapToGlobal(pixel);
    const int hit = HitBox(Blatt.Boxes, p.x(), p.y());
    if (hit < 0) {
        Repaint();
        return;
    }
    const TEPSBox& box = Blatt.Boxes[static_cast<std::size_t>(hit)];
    const QPoint half = Plot.SizeToLogical(box.XSize / 2, box.YSize / 2);
    RubberBand.hw = half.x();
    RubberBand.hh = half.y();
    const QPoint centre = SheetToScreen(box.XOrigin + box.XSize / 2, box.YOrigin + box.YSize / 2);
    // Placing treats the pointer as the box centre. Without this jump the box would shift by the
    // distance between click and centre.
    MoveCursorTo(GrafikFeld->mapToGlobal(centre));
    // Set by hand, so that it is right even before a mouse move reports the new position.
    pointerPixel_ = centre;
    if (button == Qt::LeftButton) {
        MovingIndex = hit;
        SavedOrigin = {box.XOrigin, box.YOrigin};
        // The pointer now stands at the box centre; the outline follows it from there.
        GrafikFeldMouseMove(centre);
    } else if (button == Qt::RightButton) {
        HighlightBox(hit);
        // Must be set before the menu opens, because exec runs until the menu closes and the item
        // handlers rely on this index. They may also erase or append boxes, so `box` is not used
        // after the menu.
        PopupIndex = hit;
        if (box.IsText()) {
            ShowTextPopup(ClickPos);
        } else if (common::ConfirmAt(QStringLiteral("Box löschen?"), ClickPos.x(), ClickPos.y())) {
            RemoveBox(Blatt, hit, &MovingIndex);
            Blatt.Modified = true;
        }
    }
    Repaint();
}

void TCollavoForm::FormKeyDown(int key) {
    if (!Placing()) return;
    if (key == Qt::Key_Return || key == Qt::Key_Enter) {
        // The empty point does no harm: while placing, a press works from MousePos and ignores its
        // pixel.
        GrafikFeldMouseDown(Qt::LeftButton, QPoint());
    } else if (key == Qt::Key_Escape) {
        GrafikFeldMouseDown(Qt::RightButton, QPoint());
    } else {
        EndPlacing();
    }
}

void TCollavoForm::ShowTextPopup(QPoint screenPos) {
    TextPopup->exec(screenPos);
}

void TCollavoForm::MoveCursorTo(QPoint screenPos) {
    QCursor::setPos(GrafikFeld->screen(), screenPos);
}

void TCollavoForm::StartPlacing(int index, bool fresh) {
    const TEPSBox& box = Blatt.Boxes[static_cast<std::size_t>(index)];
    const QPoint half = Plot.SizeToLogical(box.XSize / 2, box.YSize / 2);
    RubberBand.hw = half.x();
    RubberBand.hh = half.y();
    RubberBand.cx = (Plot.PageRect.Left + Plot.PageRect.Right) / 2;
    RubberBand.cy = (Plot.PageRect.Top + Plot.PageRect.Bottom) / 2;
    ApplyZoom();
    const QPoint middle = Plot.LogicalToDevice(QPoint(RubberBand.cx, RubberBand.cy));
    MoveCursorTo(GrafikFeld->mapToGlobal(middle));
    // Has to come before the final GrafikFeldMouseMove, which returns early when nothing is being
    // placed. That call sets MousePos, so Enter can drop the box before the mouse has moved.
    MovingIndex = index;
    NewBoxMoving = fresh;
    CopyMoving = false;
    SavedOrigin = {box.XOrigin, box.YOrigin};
    Blatt.Modified = true;
    Repaint();
    GrafikFeldMouseMove(middle);
}

// PopupIndex is not corrected when boxes are removed, so the menu handlers check it against the
// present list first.
bool TCollavoForm::PopupBox() const {
    return PopupIndex >= 0 && PopupIndex < static_cast<int>(Blatt.Boxes.size());
}

void TCollavoForm::DeltextItemClick() {
    if (!PopupBox()) return;
    if (common::ConfirmAt(QStringLiteral("Text löschen?"), ClickPos.x(), ClickPos.y()))
        RemoveBox(Blatt, PopupIndex, &MovingIndex);
    Repaint();
    Blatt.Modified = true;
}

void TCollavoForm::CopyTextItemClick() {
    if (!PopupBox()) return;
    // A separate object, because push_back may move the vector's contents and a reference to the
    // original would then be invalid when SavedOrigin is set.
    TEPSBox copy;
    copy.Assign(Blatt.Boxes[static_cast<std::size_t>(PopupIndex)]);
    Blatt.Boxes.push_back(copy);
    MovingIndex = static_cast<int>(Blatt.Boxes.size()) - 1;
    SavedOrigin = {copy.XOrigin, copy.YOrigin};
    NewBoxMoving = false;
    // Makes a cancel remove the copy and leave the original. The outline's half sizes from the
    // right click still fit, as both have the same size.
    CopyMoving = true;
    Repaint();
    // The pointer was put on the item's centre by the right click.
    GrafikFeldMouseMove(pointerPixel_);
}

void TCollavoForm::EdiTextItemClick() {
    if (!PopupBox()) return;
    TEPSBox& box = Blatt.Boxes[static_cast<std::size_t>(PopupIndex)];
    const std::optional<std::string> text = AskText(QStringLiteral("Text ändern"), box.Name);
    if (!text) return;
    box.Name = *text;
    PlotTextMeasure measure(Plot);
    // The size follows from the text, and HitBox and the outline use it, so it must be renewed;
    // the lower-left corner stays.
    MeasureTextItem(box, measure);
    Repaint();
    Blatt.Modified = true;
}

void TCollavoForm::TextFontItemClick() {
    if (!PopupBox() || !fontDialog_) return;
    TEPSBox& box = Blatt.Boxes[static_cast<std::size_t>(PopupIndex)];
    // The dialog gets the box's own font record, so an accepted change is already in place when
    // the text is measured again.
    if (!fontDialog_->Execute(box.Font)) return;
    PlotTextMeasure measure(Plot);
    MeasureTextItem(box, measure);
    Repaint();
    Blatt.Modified = true;
}

void TCollavoForm::ClearBtnClick() {
    if (!common::ConfirmAt(QStringLiteral("Alles löschen?"), -1, -1)) return;
    // Asked after the first question is confirmed and while the boxes still exist, since saving
    // needs them.
    if (Blatt.Modified && common::ConfirmAt(QStringLiteral("Blatt speichern?"), -1, -1))
        SaveItemClick();
    Blatt.LastEpsFile.clear();
    Blatt.Boxes.clear();
    // A box being placed went with the others.
    MovingIndex = -1;
    // The mode is reset by hand because EndPlacing would set Modified, which has to end up false
    // here.
    NewBoxMoving = false;
    Blatt.SheetFile.clear();
    Blatt.Modified = false;
    CopyMoving = false;
    Repaint();
}

}  // namespace collavo
