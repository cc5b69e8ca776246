// TF_View's zoom and the page's turn: the commands, the resolution a zoom needs, and a fit
// that follows the window's size.
#include "vellumor/main_form.h"
#include "vellumor/view_form.h"

#include "platform/application.h"
#include "platform/form_scale.h"
#include "vellumor/page_turn.h"

#include <QScrollBar>
#include <QStyle>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vellumor {

namespace {

constexpr std::array<int, 5> kResolutions = {50, 75, 150, 300, 600};
constexpr int kWheelNotch = 120;
// A page before its first picture: A4.
constexpr double kGuessWidthPt = 595, kGuessHeightPt = 842;

bool Fit(const Zoom& zoom) {
    return zoom.mode != Zoom::Mode::Fixed;
}

}  // namespace

void TF_View::CreateZoomActions(QMenu* view) {
    view->addSeparator();
    A_ZoomIn = view->addAction(QStringLiteral("Zoom &In"));
    A_ZoomIn->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    A_ZoomOut = view->addAction(QStringLiteral("Zoom &Out"));
    A_ZoomOut->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    A_FitWidth = view->addAction(QStringLiteral("Fit &Width"));
    A_FitWidth->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_2));
    A_FitWidth->setCheckable(true);
    A_FitPage = view->addAction(QStringLiteral("Fit &Page"));
    A_FitPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_1));
    A_FitPage->setCheckable(true);
    A_ActualSize = view->addAction(QStringLiteral("&Actual Size"));
    A_ActualSize->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    view->addSeparator();
    A_RotateLeft = view->addAction(QStringLiteral("Rotate &Left"));
    A_RotateLeft->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_L), QKeySequence(Qt::Key_BracketLeft)});
    A_RotateRight = view->addAction(QStringLiteral("Rotate &Right"));
    A_RotateRight->setShortcuts(
        {QKeySequence(Qt::CTRL | Qt::Key_R), QKeySequence(Qt::Key_BracketRight)});
    for (QAction* action :
         {A_ZoomIn, A_ZoomOut, A_FitWidth, A_FitPage, A_ActualSize, A_RotateLeft, A_RotateRight})
        action->setShortcutContext(Qt::WindowShortcut);

    zoomTimer_ = new QTimer(this);
    zoomTimer_->setSingleShot(true);
    connect(zoomTimer_, &QTimer::timeout, this, platform::Guarded([this] { ApplyZoom(); }));
    connect(A_ZoomIn, &QAction::triggered, this, platform::Guarded([this] { ZoomInClick(); }));
    connect(A_ZoomOut, &QAction::triggered, this, platform::Guarded([this] { ZoomOutClick(); }));
    connect(A_FitWidth, &QAction::triggered, this,
            platform::Guarded([this] { SetZoom(Zoom::FitWidth()); }));
    connect(A_FitPage, &QAction::triggered, this,
            platform::Guarded([this] { SetZoom(Zoom::FitPage()); }));
    connect(A_ActualSize, &QAction::triggered, this,
            platform::Guarded([this] { SetZoom(Zoom::Fixed(100)); }));
    connect(A_RotateLeft, &QAction::triggered, this,
            platform::Guarded([this] { RotateClick(-1); }));
    connect(A_RotateRight, &QAction::triggered, this,
            platform::Guarded([this] { RotateClick(1); }));
}

void TF_View::SetZoom(const Zoom& zoom) {
    const bool changed = !(zoom == zoom_);
    zoom_ = zoom;
    if (changed) owner_.RememberZoom(zoom_);
    ApplyZoom();
}

void TF_View::TakeZoom(const Zoom& zoom) {
    zoom_ = zoom;
    owner_.GS->SetResolution(RenderDpi(ShownPercent(), PixelRatio(), Fit(zoom_)));
    ShowZoom();
}

void TF_View::ZoomInClick() {
    SetZoom(Zoom::Fixed(vellumor::ZoomIn(ShownPercent())));
}

void TF_View::ZoomOutClick() {
    SetZoom(Zoom::Fixed(vellumor::ZoomOut(ShownPercent())));
}

void TF_View::ZoomWheel(int delta) {
    if ((wheelZoom_ < 0) != (delta < 0)) wheelZoom_ = 0;
    wheelZoom_ += delta;
    if (std::abs(wheelZoom_) < kWheelNotch) return;
    wheelZoom_ = 0;
    if (delta > 0)
        ZoomInClick();
    else
        ZoomOutClick();
}

void TF_View::RotateClick(int quarterTurns) {
    TGhostScript& gs = *owner_.GS;
    gs.SetUserTurns(gs.UserTurns() + quarterTurns);
    // A turned page of another shape needs another fit.
    if (Fit(zoom_)) zoomTimer_->start(0);
}

double TF_View::PixelRatio() const {
    return devicePixelRatioF();
}

ZoomView TF_View::ZoomRoom() const {
    const TGhostScript& gs = *owner_.GS;
    ZoomView view;
    // The picture shown carries the resolution it was rendered at; it stays shown while the
    // next one renders.
    const QImage& page = Image->Bitmap();
    const double dpi = page.dotsPerMeterX() * 0.0254;
    // (A document just opened shows none of its own yet.)
    if (!page.isNull() && dpi > 0 && gs.CurrentPage() > 0) {
        view.pageWidthPt = page.width() * 72.0 / dpi;
        view.pageHeightPt = page.height() * 72.0 / dpi;
    } else {
        // Before the first picture: an EPS file's box, else A4, upright as the comments say.
        double width = kGuessWidthPt, height = kGuessHeightPt;
        bool turned = gs.UserTurns() % 2 != 0;
        if (const common::postscript::DocumentIndex* index = gs.Index()) {
            const common::postscript::BoundingBox& box = index->boundingBox;
            if (index->eps && box.valid && box.urx > box.llx && box.ury > box.lly) {
                width = box.urx - box.llx;
                height = box.ury - box.lly;
            } else if (LandscapePage(*index, std::max(1, gs.CurrentPage()))) {
                turned = !turned;
            }
        }
        view.pageWidthPt = turned ? height : width;
        view.pageHeightPt = turned ? width : height;
    }
    const platform::FormScale px(platform::kSansSerif8, font());
    // The room without scroll bars, less the margin around the page; a fit to the width
    // leaves room for the vertical bar a page taller than the window brings.
    const QSize room = ScrollBox1->maximumViewportSize();
    view.roomWidth = room.width() - 2 * px(10);
    view.roomHeight = room.height() - 2 * px(10);
    if (zoom_.mode == Zoom::Mode::FitWidth)
        view.roomWidth -= ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr,
                                                           ScrollBox1->verticalScrollBar());
    return view;
}

double TF_View::ShownPercent() const {
    return vellumor::ShownPercent(zoom_, ZoomRoom());
}

void TF_View::ApplyZoom() {
    zoomTimer_->stop();
    TGhostScript& gs = *owner_.GS;
    const int wanted = RenderDpi(ShownPercent(), PixelRatio(), Fit(zoom_));
    ShowZoom();
    const int asked = gs.Resolution();
    // A fit measures the page from its picture, a dot or so off: a change within that stays,
    // so that a fit never renders again and again.
    const int slack = Fit(zoom_) ? std::max(1, asked / 100) : 0;
    if (std::abs(wanted - asked) <= slack) return;
    gs.SetResolution(wanted);
    // The page shown is scaled to its new size at once; its sharp picture follows.
    SizeImage(Image->Bitmap().width(), Image->Bitmap().height());
    owner_.RenderAgain();
}

void TF_View::ZoomForDocument() {
    // A fit guesses the page from the document's comments before its first picture, so
    // that the first page is mostly rendered once.
    if (Fit(zoom_)) ApplyZoom();
}

void TF_View::ShowZoom() {
    L_Zoom->setText(QString::fromStdString(ZoomCaption(zoom_, ShownPercent())));
    A_FitWidth->setChecked(zoom_.mode == Zoom::Mode::FitWidth);
    A_FitPage->setChecked(zoom_.mode == Zoom::Mode::FitPage);
    int index = -1;  // no resolution shown 1:1: the box is empty, and any choice takes
    for (std::size_t i = 0; i < kResolutions.size(); ++i)
        if (zoom_ == Zoom::AtResolution(kResolutions[i])) index = static_cast<int>(i);
    if (CB_Res->currentIndex() == index) return;
    Updating = true;
    CB_Res->setCurrentIndex(index);
    Updating = false;
}

}  // namespace vellumor
