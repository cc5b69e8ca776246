/*
 * Builds the page window and turns the user's input into page moves and renderings of the
 * component at owner_.GS, which holds the current page and the page count. Keys and wheel steps
 * come in through eventFilter, which passes them to PageKey and PageWheel; these scroll the page
 * or, at its end, go through Turn. After a move the counter is written again by ShowPageNumber.
 * Resolution choices go to SetZoom, while a resized window or a newly sized page starts
 * zoomTimer_, so that a fit is worked out once things settle. Updating marks changes the code
 * makes to the resolution box itself, and zoom_ decides whether sizes need following at all.
 */
#include "vellumor/view_form.h"

#include "platform/application.h"
#include "platform/form_scale.h"
#include "vellumor/main_form.h"
#include "vellumor/page_labels.h"
#include "vellumor/print_window.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>

namespace vellumor {

namespace {
// Index for index the entries of CB_Res, since CB_ResChange looks the choice up by its position:
// index 2 is "150dpi" and gives 150. ShowZoom in view_zoom.cpp searches its own copy to find the
// index, so the box's texts and both arrays have to change together.
constexpr std::array<int, 5> kResolutions = {50, 75, 150, 300, 600};
// One notch of a common mouse wheel.
constexpr int kWheelNotch = 120;
// Typed in sequence while the pages come, any page may still come.
constexpr int kAnyPage = 1 << 30;
const QString kCounterTip = QStringLiteral(
    "Type a page number or label and press Enter (Ctrl+G); #N is always the Nth page");
// A fit waits this long for the window's size to settle before it renders again.
constexpr int kResizeSettleMs = 150;
}  // namespace

TF_View::TF_View(TF_Main& owner) : QWidget(&owner, Qt::Window), owner_(owner) {
    const platform::FormScale px(platform::kSansSerif8, font());
    setWindowTitle(QStringLiteral("Viewer"));
    resize(px(625), px(541));

    MenuBar = new QMenuBar(this);
    QMenu* file = MenuBar->addMenu(QStringLiteral("&File"));
    A_Open = file->addAction(QStringLiteral("&Open File..."));
    A_Open->setShortcut(QKeySequence::Open);
    A_Print = file->addAction(QStringLiteral("&Print..."));
    A_Print->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    A_Print->setEnabled(false);  // until a document is open
    Printing = new ViewerPrint(*this);
    QMenu* view = MenuBar->addMenu(QStringLiteral("&View"));
    A_Antialias = view->addAction(QStringLiteral("&Antialiasing"));
    A_Antialias->setCheckable(true);
    A_Sequential = view->addAction(QStringLiteral("Render in &Sequence"));
    A_Sequential->setCheckable(true);
    A_Sequential->setToolTip(
        QStringLiteral("For documents whose pages depend on each other: every page is rendered "
                       "after the ones before it"));
    A_Stop = view->addAction(QStringLiteral("S&top Rendering"));
    A_Stop->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Period));
    A_Stop->setEnabled(false);
    A_GotoPage = view->addAction(QStringLiteral("&Go to Page"));
    A_GotoPage->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_G));
    A_GotoPage->setShortcutContext(Qt::WindowShortcut);
    // This also creates zoomTimer_, which eventFilter and SizeImage use, so it has to run before
    // the event filters are installed further down.
    CreateZoomActions(view);
    view->addSeparator();
    A_Find = view->addAction(QStringLiteral("&Find..."));
    A_Find->setShortcut(QKeySequence::Find);
    A_FindNext = view->addAction(QStringLiteral("Find &Next"));
    A_FindNext->setShortcut(QKeySequence(Qt::Key_F3));
    A_FindPrevious = view->addAction(QStringLiteral("Find &Previous"));
    A_FindPrevious->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F3));

    Panel1 = new QFrame(this);
    Panel1->setFrameShape(QFrame::Panel);
    Panel1->setFrameShadow(QFrame::Raised);
    Panel1->setFixedHeight(px(33));
    B_Previous = new QPushButton(QStringLiteral("<<"), Panel1);
    L_Page = new QLineEdit(Panel1);
    L_Page->setFrame(false);
    // Without a frame and with a clear background the counter looks like a plain label until it
    // has the focus, when it becomes a visible input field.
    L_Page->setStyleSheet(QStringLiteral("QLineEdit:!focus { background: transparent; }"));
    L_Page->setToolTip(kCounterTip);
    B_Next = new QPushButton(QStringLiteral(">>"), Panel1);
    Label1 = new QLabel(QStringLiteral("Resolution:"), Panel1);
    CB_Res = new QComboBox(Panel1);
    CB_Res->addItems({QStringLiteral("50dpi"), QStringLiteral("75dpi"), QStringLiteral("150dpi"),
                      QStringLiteral("300dpi"), QStringLiteral("600dpi")});
    // The zoom the page is shown at; wide enough for the widest it says.
    L_Zoom = new QLabel(Panel1);
    L_Zoom->setMinimumWidth(L_Zoom->fontMetrics().horizontalAdvance(QStringLiteral("Width 625%")) +
                            px(4));
    L_Zoom->setToolTip(QStringLiteral("Zoom (View menu, Ctrl+wheel)"));
    for (QPushButton* button : {B_Previous, B_Next}) {
        button->setMinimumSize(px(75), px(25));
        button->setFocusPolicy(Qt::NoFocus);  // the keys stay with the page
    }
    CB_Res->setMinimumWidth(px(116));
    // A rendering at another resolution is a deliberate choice: a wheel passing over the box
    // does not make it.
    CB_Res->setFocusPolicy(Qt::StrongFocus);
    CB_Res->installEventFilter(this);
    // The design places the controls at fixed lefts; the gaps are kept, and a control that
    // needs more room than the design gave it pushes the ones after it along.
    auto* panelRow = new QHBoxLayout(Panel1);
    panelRow->setContentsMargins(px(142), 0, px(8), 0);
    panelRow->setSpacing(0);
    panelRow->addWidget(B_Previous);
    // The differences are the gaps of the design: the left margin 142 plus a button of 75 ends at
    // 217, and the counter starts at 246, which leaves 29. In the same way the next button runs
    // from 324 to 399 and the label after it starts at 427, leaving 28.
    panelRow->addSpacing(px(246 - 217));
    // Needs L_Page to exist, and copes with a component not made yet by counting no pages.
    FitCounter();
    panelRow->addWidget(L_Page);
    panelRow->addSpacing(px(8));
    panelRow->addWidget(B_Next);
    panelRow->addSpacing(px(427 - 399));
    panelRow->addWidget(Label1);
    panelRow->addSpacing(px(6));
    panelRow->addWidget(CB_Res);
    panelRow->addSpacing(px(12));
    panelRow->addWidget(L_Zoom);
    panelRow->addStretch(1);

    // A line under the controls that says why a document renders in sequence; shown only then.
    L_Note = new QLabel(this);
    // A label left to guess the format could take a text with angle brackets for markup; as plain
    // text it is shown letter for letter.
    L_Note->setTextFormat(Qt::PlainText);
    L_Note->setWordWrap(true);
    L_Note->setContentsMargins(px(8), px(3), px(8), px(3));
    // A label does not paint its own background unless told to, and the Window colour set below
    // would not show.
    L_Note->setAutoFillBackground(true);
    QPalette notePalette = L_Note->palette();
    notePalette.setColor(QPalette::Window, QColor(0xff, 0xf4, 0xc8));
    // Set along with the background, so that a dark theme's light text does not end up on the pale
    // yellow.
    notePalette.setColor(QPalette::WindowText, Qt::black);
    L_Note->setPalette(notePalette);
    L_Note->hide();

    ScrollBox1 = new QScrollArea(this);
    // The canvas keeps the size SizeImage gives it; if the scroll area resized it, the canvas
    // would no longer follow the picture and its margin.
    ScrollBox1->setWidgetResizable(false);
    ScrollBox1->setAlignment(Qt::AlignCenter);  // a page smaller than the window sits centred
    ScrollBox1->setFocusPolicy(Qt::StrongFocus);
    // Two filters, because the events arrive at different widgets: key presses at the scroll area,
    // which has the focus, and wheel and resize events at its viewport.
    ScrollBox1->installEventFilter(this);
    ScrollBox1->viewport()->installEventFilter(this);
    canvas_ = new QWidget;
    Image = new PageImage(canvas_);
    Image->move(px(10), px(10));
    Image->resize(0, 0);
    canvas_->resize(0, 0);
    // The canvas was made without a parent; from here on the scroll area owns it.
    ScrollBox1->setWidget(canvas_);

    FindBar::Host findHost;
    findHost.pageTurned = [this] { ShowPageNumber(); };
    findHost.scrollTo = [this](const QRectF& hit) {
        // The hit is measured within the picture, while ensureVisible counts from the canvas's
        // corner, so the picture's offset is added.
        const QPointF middle = hit.center() + QPointF(Image->pos());
        // Half the hit plus 50 as the margin on each side brings the whole hit into view with some
        // room around it: a hit 80 wide asks for 90 to the left and right of its middle.
        ScrollBox1->ensureVisible(static_cast<int>(middle.x()), static_cast<int>(middle.y()),
                                  static_cast<int>(hit.width() / 2) + 50,
                                  static_cast<int>(hit.height() / 2) + 50);
    };
    findHost.searchingChanged = [this] { ShowProgress(); };
    Find = new FindBar(owner_.GS, *Image, std::move(findHost), this);

    pb = new QProgressBar(this);
    pb->setRange(0, 2000);
    pb->setValue(0);
    pb->setTextVisible(false);
    pb->setFixedHeight(px(16));

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setMenuBar(MenuBar);
    column->addWidget(Panel1);
    column->addWidget(L_Note);
    column->addWidget(Find);
    // The only stretching item, so the page gets all the height that the bars above and below
    // leave.
    column->addWidget(ScrollBox1, 1);
    column->addWidget(pb);
    // Focus given to the window itself lands on the scroll area, where eventFilter looks for the
    // paging keys.
    setFocusProxy(ScrollBox1);

    connect(B_Previous, &QPushButton::clicked, this,
            platform::Guarded([this] { B_PreviousClick(); }));
    connect(B_Next, &QPushButton::clicked, this, platform::Guarded([this] { B_NextClick(); }));
    connect(CB_Res, &QComboBox::currentIndexChanged, this,
            platform::Guarded([this] { CB_ResChange(); }));
    L_Page->installEventFilter(this);
    connect(L_Page, &QLineEdit::returnPressed, this, platform::Guarded([this] { L_PageEnter(); }));
    connect(A_Antialias, &QAction::triggered, this,
            platform::Guarded([this] { owner_.SetAntialias(A_Antialias->isChecked()); }));
    connect(A_GotoPage, &QAction::triggered, this, [this] { AskPage(); });
    connect(A_Open, &QAction::triggered, this,
            platform::Guarded([this] { owner_.Button1Click(); }));
    connect(A_Print, &QAction::triggered, this, platform::Guarded([this] { A_PrintClick(); }));
    connect(A_Sequential, &QAction::triggered, this,
            platform::Guarded([this] { owner_.SetSequential(A_Sequential->isChecked()); }));
    // One command ends both kinds of work it is enabled for in ShowProgress: a search still
    // running and the rendering.
    connect(A_Stop, &QAction::triggered, this, platform::Guarded([this] {
                Find->Stop();
                owner_.StopRendering();
            }));
    connect(A_Find, &QAction::triggered, this, [this] { Find->Open(); });
    connect(A_FindNext, &QAction::triggered, this, platform::Guarded([this] { Find->FindNext(); }));
    connect(A_FindPrevious, &QAction::triggered, this,
            platform::Guarded([this] { Find->FindPrevious(); }));
    // Comes after the connections, so setting the box here already fires CB_ResChange; Updating
    // makes that call return at once.
    FormCreate();
}

// Index 1 and the 75 given to zoom_ must name the same resolution. zoom_ is assigned directly
// rather than through SetZoom, so that nothing is remembered or rendered while the window is being
// made.
void TF_View::FormCreate() {
    Updating = true;
    CB_Res->setCurrentIndex(1);  // 75dpi, the component's own resolution
    Updating = false;
    zoom_ = Zoom::AtResolution(75);
}

// Unlike Turn, the buttons do not move the scroll bar themselves, so that the same part of the
// next page can stay in view.
void TF_View::B_PreviousClick() {
    owner_.GS->PrevPage();
    ShowPageNumber();
}

void TF_View::B_NextClick() {
    owner_.GS->NextPage();
    ShowPageNumber();
}

void TF_View::CB_ResChange() {
    // ShowZoom moves the box to match a zoom set elsewhere; without this check that would come
    // back here as a choice of the user's and set the zoom a second time.
    if (Updating) return;
    const int index = CB_Res->currentIndex();
    // The index is -1 while the box is empty, as it is for a zoom that matches none of the
    // resolutions.
    if (index < 0 || index >= static_cast<int>(kResolutions.size())) return;
    // The keys go back to the page, so that an arrow key turns a page rather than the
    // resolution.
    if (CB_Res->hasFocus()) ScrollBox1->setFocus();
    // The page 1:1 at that resolution.
    SetZoom(Zoom::AtResolution(kResolutions[static_cast<std::size_t>(index)]));
}

void TF_View::ShowPageNumber() {
    // Both conditions are needed: setText clears the modified flag, so a field that merely has the
    // focus is still kept up to date, and only real typing holds the counter back.
    if (L_Page->hasFocus() && L_Page->isModified()) return;  // the user is typing a number
    const int page = owner_.GS->CurrentPage();
    const QString counter =
        QString::number(page) + QStringLiteral(" of ") + QString::number(owner_.GS->PageCount());
    const QString label = QString::fromStdString(ShownLabel(owner_.PageLabels(), page));
    if (label.isEmpty()) {
        L_Page->setText(counter);
        L_Page->setToolTip(kCounterTip);
    } else {
        // A label longer than the room the counter has is cut at its end; the tip has it whole.
        const QString number = QStringLiteral(" (") + counter + QStringLiteral(")");
        const QFontMetrics metrics = L_Page->fontMetrics();
        // FitCounter fixes the field's width, so maximumWidth() is its true width even before the
        // layout has run. The page number is taken off first: when room is short the label is cut
        // and the number stays whole.
        const int room = L_Page->maximumWidth() - L_Page->textMargins().left() -
                         L_Page->textMargins().right() - metrics.horizontalAdvance(number) -
                         metrics.averageCharWidth();
        const QString shown = metrics.elidedText(label, Qt::ElideRight, std::max(0, room));
        L_Page->setText(shown + number);
        L_Page->setToolTip(shown == label ? kCounterTip
                                          : label + number + QStringLiteral("\n") + kCounterTip);
    }
    // setText leaves the cursor at the end, which would scroll a text wider than the field away
    // from its start.
    L_Page->setCursorPosition(0);
    L_Page->setModified(false);
}

// Measures the counter as wide as it can get for this document, so that the controls after it do
// not shift as pages turn. It has to be called again when the labels or the page count change.
void TF_View::FitCounter() {
    const platform::FormScale px(platform::kSansSerif8, font());
    const QFontMetrics metrics = L_Page->fontMetrics();
    // Six-digit pages fit; a labelled page fits with its count, up to a third of a screen.
    const int count = owner_.GS ? owner_.GS->PageCount() : 0;  // none yet while it is made
    // Nines stand in for the digits of the highest page: 120 pages give "999", and each label is
    // measured with " (999 of 999)" after it. A count of 0 still gives one digit.
    const QString digits(std::max<qsizetype>(1, QString::number(count).size()), QLatin1Char('9'));
    const QString number =
        QStringLiteral(" (") + digits + QStringLiteral(" of ") + digits + QStringLiteral(")");
    int width = metrics.horizontalAdvance(QStringLiteral("999999 of 999999"));
    const std::vector<std::string>& labels = owner_.PageLabels();
    std::size_t longest = 0;
    for (int page = 1; page <= static_cast<int>(labels.size()); ++page) {
        const std::string label = ShownLabel(labels, page);
        if (label.empty() || label.size() * 2 < longest) continue;  // surely narrower
        longest = std::max(longest, label.size());
        width = std::max(width, metrics.horizontalAdvance(QString::fromStdString(label) + number));
    }
    // The lower limit, 324 - 246 - 8 = 70, is the width the design gave the counter. Past the
    // upper limit of 360 the field stops growing, and ShowPageNumber shortens the label instead.
    L_Page->setFixedWidth(
        std::clamp(width + px(8) + 2 * metrics.averageCharWidth(), px(324 - 246 - 8), px(360)));
}

void TF_View::ShowAntialias() {
    // setChecked does not emit triggered, the signal connected to SetAntialias, so showing the
    // choice does not set it again.
    A_Antialias->setChecked(owner_.Antialias());
}

void TF_View::ShowSequential() {
    A_Sequential->setChecked(owner_.Sequential());
}

void TF_View::ShowProgress() {
    const TGhostScript& gs = *owner_.GS;
    const int asked = gs.ProgressAsked();
    const bool busy = gs.Busy();
    // The product is formed in 64 bits before dividing, so large page counts neither overflow nor
    // round to zero: 3 of 8 pages give 2000 * 3 / 8 = 750. With nothing asked for the division is
    // skipped, and more pages done than asked for stop at the maximum.
    pb->setValue(busy && asked > 0
                     ? static_cast<int>(std::min<qint64>(
                           pb->maximum(), qint64{pb->maximum()} * gs.ProgressDone() / asked))
                     : 0);
    // A search keeps the command enabled even when the component is idle, since the command stops
    // searches too.
    A_Stop->setEnabled(busy || Find->Searching());
    const int awaited = gs.AwaitedPage();
    pb->setToolTip(
        awaited > 0
            ? QStringLiteral("Rendering up to page %1: %2 done").arg(awaited).arg(gs.ProgressDone())
            : QString());
}

void TF_View::ShowFile(const QString& fileName) {
    setWindowTitle(QFileInfo(fileName).fileName() + QStringLiteral(" - Viewer"));
    Find->DocumentChanged();
    A_Print->setEnabled(!fileName.isEmpty());
}

void TF_View::A_PrintClick() {
    if (owner_.PSFile.empty()) return;
    // A document rendered in sequence though the user did not ask for it can't be cut by its
    // comments: its note says why.
    Printing->Ask(owner_.PSFile, owner_.GS->CurrentPage(), owner_.GS->PageCount(),
                  owner_.GS->SequenceNote());
}

void TF_View::ShowNote(const QString& text) {
    L_Note->setText(text);
    L_Note->setToolTip(text);
    // A hidden label takes no room in the column, so the page gets that height back.
    L_Note->setVisible(!text.isEmpty());
}

void TF_View::ClearPage() {
    // With a null picture ZoomRoom no longer measures the old page and falls back to its guess
    // from the document's comments. SizeImage with a width of 0 then asks for no fit.
    Image->Bitmap() = QImage();
    SizeImage(0, 0);
    L_Page->clear();
}

void TF_View::AskPage() {
    L_Page->setFocus(Qt::ShortcutFocusReason);
    const int page = owner_.GS->CurrentPage();
    const std::string label = ShownLabel(owner_.PageLabels(), page);
    // Only the label or the bare number, without the " of " part, and all of it selected: typing
    // replaces it, and Enter alone asks for the page already shown.
    L_Page->setText(label.empty() ? QString::number(page) : QString::fromStdString(label));
    L_Page->selectAll();
}

void TF_View::L_PageEnter() {
    TGhostScript& gs = *owner_.GS;
    // While a document renders in sequence its page count is still growing, so a page beyond it
    // may be asked for; otherwise the count is the upper limit.
    const int count = !gs.PageByPage() && gs.Busy() ? kAnyPage : gs.PageCount();
    const int page =
        PageAsked(owner_.PageLabels(), count, gs.CurrentPage(), L_Page->text().toStdString());
    if (page > 0) gs.GotoPage(page);
    // The focus leaves and the modified flag is cleared before the counter is written; with both
    // still in place ShowPageNumber would leave the typed text standing.
    ScrollBox1->setFocus();
    L_Page->setModified(false);
    ShowPageNumber();
}

void TF_View::Turn(bool forward) {
    TGhostScript& gs = *owner_.GS;
    const int before = gs.CurrentPage();
    if (forward)
        gs.NextPage();
    else
        gs.PrevPage();
    // On the first or last page nothing has turned, and the scroll position must stay: otherwise
    // Page Down at the foot of the last page would jump back to its top.
    if (gs.CurrentPage() == before) return;
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    // The layout of the new page size comes first, then the place on it.
    canvas_->updateGeometry();
    ScrollBox1->widget()->adjustSize();
    // Reading goes on where it left off: forward starts at the top of the new page, backward at
    // its foot. The range has to be the new page's, or the foot would be that of the old one.
    bar->setValue(forward ? bar->minimum() : bar->maximum());
    ShowPageNumber();
}

bool TF_View::PageKey(int key) {
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    // The bar limits a step that goes too far, so the rest of a page is shown before it turns: at
    // 700 of 900 with a step of 400 the first press stops at 900 and the next one turns. A page
    // that fits the window has an empty range and turns at every press.
    auto scrollOrTurn = [&](bool forward, int step) {
        const bool atEnd =
            forward ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
        if (atEnd)
            Turn(forward);
        else
            bar->setValue(bar->value() + (forward ? step : -step));
    };
    switch (key) {
        case Qt::Key_PageDown:
        case Qt::Key_Space:
            scrollOrTurn(true, bar->pageStep());
            return true;
        case Qt::Key_PageUp:
        case Qt::Key_Backspace:
            scrollOrTurn(false, bar->pageStep());
            return true;
        case Qt::Key_Down:
            scrollOrTurn(true, bar->singleStep());
            return true;
        case Qt::Key_Up:
            scrollOrTurn(false, bar->singleStep());
            return true;
        // Left and Right turn at once, wherever the page is scrolled to.
        case Qt::Key_Right:
            Turn(true);
            return true;
        case Qt::Key_Left:
            Turn(false);
            return true;
        case Qt::Key_Home:
            owner_.GS->FirstPage();
            bar->setValue(bar->minimum());
            ShowPageNumber();
            return true;
        // Goes to the top of the last page, not to its foot.
        case Qt::Key_End:
            owner_.GS->GotoPage(owner_.GS->PageCount());
            bar->setValue(bar->minimum());
            ShowPageNumber();
            return true;
        default:
            // Tells eventFilter that the key is not used here, so the scroll area still receives
            // it.
            return false;
    }
}

bool TF_View::PageWheel(int delta) {
    QScrollBar* bar = ScrollBox1->verticalScrollBar();
    // A negative delta is the wheel turned towards the user, which moves down the page.
    const bool forward = delta < 0;
    const bool atEnd = forward ? bar->value() >= bar->maximum() : bar->value() <= bar->minimum();
    if (!atEnd) {
        // Steps count only while the page is at its end, so scrolling up to the end never brings
        // part of a turn with it.
        wheelTurn_ = 0;
        return false;  // the scroll area scrolls within the page
    }
    // A whole notch at the end turns the page; a touchpad's small steps add up to one.
    if ((wheelTurn_ < 0) != (delta < 0)) wheelTurn_ = 0;
    // Three touchpad steps of -40 reach -120 and turn one page forward. After -80 a step of +40
    // starts again at 40, because a change of direction has cleared the sum.
    wheelTurn_ += delta;
    if (std::abs(wheelTurn_) >= kWheelNotch) {
        wheelTurn_ = 0;
        Turn(forward);
    }
    return true;
}

// Returning true ends an event here, and returning false lets the watched widget handle it as
// usual.
bool TF_View::eventFilter(QObject* watched, QEvent* event) {
    if (watched == CB_Res) {
        // Without the focus, the wheel scrolls the window's contents, not the resolution.
        if (event->type() == QEvent::Wheel && !CB_Res->hasFocus()) {
            // Returning true keeps the event from the box, and ignoring it lets Qt offer it to the
            // parent widget.
            event->ignore();
            return true;
        }
        return false;
    }
    if (event->type() == QEvent::KeyPress && watched == ScrollBox1) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // Combinations with Ctrl or Alt belong to the menu's shortcuts, so that Ctrl or Alt with
        // an arrow key, for instance, does not page.
        if (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) return false;
        // Exceptions must not travel through Qt's event delivery, so a failed page turn is
        // reported here and the key counts as used.
        try {
            return PageKey(key->key());
        } catch (const std::exception& error) {
            platform::SuiteApplication::ReportError(error);
            return true;
        }
    }
    if (event->type() == QEvent::Wheel && watched == ScrollBox1->viewport()) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() == Qt::ControlModifier && wheel->angleDelta().y() != 0) {
            try {
                ZoomWheel(wheel->angleDelta().y());
            } catch (const std::exception& error) {
                platform::SuiteApplication::ReportError(error);
            }
            // Taken even while the steps have not yet made a whole notch, so that zooming does not
            // scroll the page as well.
            return true;
        }
        // Sideways scrolling and wheels with other modifiers are left to the scroll area.
        if (wheel->modifiers() != Qt::NoModifier || wheel->angleDelta().y() == 0) return false;
        try {
            return PageWheel(wheel->angleDelta().y());
        } catch (const std::exception& error) {
            platform::SuiteApplication::ReportError(error);
            return true;
        }
    }
    // Each resize starts the timer afresh, so dragging the window's edge leads to one ApplyZoom
    // after the last change rather than one per step. The event itself goes on to the viewport.
    if (event->type() == QEvent::Resize && watched == ScrollBox1->viewport() &&
        zoom_.mode != Zoom::Mode::Fixed)
        zoomTimer_->start(kResizeSettleMs);
    if (event->type() == QEvent::KeyPress && watched == L_Page &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        // A number half typed is dropped; the counter shows the page again.
        L_Page->setModified(false);
        ScrollBox1->setFocus();
        ShowPageNumber();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void TF_View::ShowView() {
    if (!shownOnce_) {
        shownOnce_ = true;
        showMaximized();
        // Puts the keys on the page from the start, so paging works without a click first.
        ScrollBox1->setFocus();
    } else {
        show();
        raise();
        activateWindow();
    }
}

void TF_View::SizeImage(int width, int height) {
    const platform::FormScale px(platform::kSansSerif8, font());
    // The picture's pixels are device pixels; one rendered at another resolution than the
    // one asked for (its sharp picture still to come) is shown scaled to the size asked for.
    const TGhostScript& gs = *owner_.GS;
    const double shown = gs.ShownResolution();
    // Before anything has been shown, the resolution part is 1. A picture 600 pixels wide at 75
    // dpi, with 150 asked for, is laid out 1200 wide, or 600 on a display with a pixel ratio of 2.
    const double scale =
        (shown > 0 ? gs.Resolution() / shown : 1.0) / std::max(1.0, devicePixelRatioF());
    // The small amount taken off absorbs rounding errors: 100 * 1.1 comes out a hair above 110,
    // and ceil alone would make it 111.
    width = static_cast<int>(std::ceil(width * scale - 1e-6));
    height = static_cast<int>(std::ceil(height * scale - 1e-6));
    Image->resize(width, height);
    // The margin is the offset the picture was placed at in the constructor, on both sides;
    // ZoomRoom takes the same amount off the window's room, so the two must agree.
    canvas_->resize(width + 2 * px(10), height + 2 * px(10));
    // A page of another size (or turned) may need another fit; asked for after this event.
    if (zoom_.mode != Zoom::Mode::Fixed && width > 0 && !zoomTimer_->isActive())
        zoomTimer_->start(0);
    // The component copies the page right after this; the paint comes later.
    Image->update();
    // Queued, so that the find bar is told only once control is back in the event loop, when the
    // new picture has been copied in. With Find as the context the call is dropped if the bar is
    // gone by then.
    QMetaObject::invokeMethod(
        Find, [this] { Find->PageSized(); }, Qt::QueuedConnection);
}

}  // namespace vellumor
