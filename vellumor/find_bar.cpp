/*
 * Searches the open document as the text is typed and keeps the page window in step with the hits.
 * Restart replaces the TextFinder and resets navigator_; the finder's signals then fill hits_ and
 * feed navigator_, and a position it gives back goes to Show, which turns the page. The page's
 * picture may come later than the hit, so scrollPending_ holds the scrolling back until PageSized
 * finds what it needs. ShowCount makes the label's text from asked_, stopped_, failure_ and the
 * navigator's counts.
 */
#include "vellumor/find_bar.h"

#include "platform/application.h"
#include "platform/form_scale.h"
#include "vellumor/page_mapping.h"
#include "vellumor/render_pool.h"

#include <QFile>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QShortcut>

#include <algorithm>

namespace vellumor {

// gs_ refers to the owner's pointer, which may still be empty while this runs. The constructor
// does not look into it, and neither does ShownHits until a search has been asked for.
FindBar::FindBar(const std::unique_ptr<TGhostScript>& gs, PageImage& image, Host host,
                 QWidget* parent)
    : QWidget(parent), gs_(gs), image_(image), host_(std::move(host)) {
    const platform::FormScale px(platform::kSansSerif8, font());
    L_Find = new QLabel(QStringLiteral("Find:"), this);
    E_Find = new QLineEdit(this);
    E_Find->setMinimumWidth(px(200));
    E_Find->setClearButtonEnabled(true);
    L_Find->setBuddy(E_Find);
    B_FindPrevious = new QPushButton(QStringLiteral("Previous"), this);
    B_FindNext = new QPushButton(QStringLiteral("Next"), this);
    B_FindPrevious->setToolTip(QStringLiteral("The previous hit (Shift+F3)"));
    B_FindNext->setToolTip(QStringLiteral("The next hit (F3)"));
    for (QPushButton* button : {B_FindPrevious, B_FindNext}) {
        button->setFocusPolicy(Qt::NoFocus);  // the keys stay in the field
        button->setMinimumWidth(std::max(px(75), button->sizeHint().width()));
    }
    C_MatchCase = new QCheckBox(QStringLiteral("Match case"), this);
    C_MatchCase->setFocusPolicy(Qt::NoFocus);
    L_Hits = new QLabel(this);
    L_Hits->setTextFormat(Qt::PlainText);
    // A long failure never widens the window: the label takes the room left, its tooltip the
    // whole text.
    L_Hits->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(px(8), px(3), px(8), px(3));
    row->setSpacing(px(6));
    row->addWidget(L_Find);
    row->addWidget(E_Find);
    row->addWidget(B_FindPrevious);
    row->addWidget(B_FindNext);
    row->addSpacing(px(6));
    row->addWidget(C_MatchCase);
    row->addSpacing(px(6));
    row->addWidget(L_Hits, 1);

    E_Find->installEventFilter(this);
    // textEdited is raised for the user's edits only, so text set by the program with setText
    // starts no search.
    connect(E_Find, &QLineEdit::textEdited, this, platform::Guarded([this] { Restart(); }));
    connect(C_MatchCase, &QCheckBox::toggled, this, platform::Guarded([this] { Restart(); }));
    connect(B_FindNext, &QPushButton::clicked, this, platform::Guarded([this] { Step(true); }));
    connect(B_FindPrevious, &QPushButton::clicked, this,
            platform::Guarded([this] { Step(false); }));
    auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape closes the bar only while the focus is within it; elsewhere in the window the key
    // keeps its other uses.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, [this] { Close(); });

    // The window's children go in any order: the picture asks the bar only while it exists.
    image_.SetHighlights([bar = QPointer<FindBar>(this)](int& current) {
        current = -1;
        return bar ? bar->ShownHits(current) : std::vector<QRectF>();
    });
    hide();
}

FindBar::~FindBar() = default;

// Starts no search: the text left from before is selected, so typing replaces it, and an edit or a
// step begins the search.
void FindBar::Open() {
    show();
    E_Find->setFocus(Qt::ShortcutFocusReason);
    E_Find->selectAll();
}

// The text stays in the field, but asked_ becomes false, so the first step after the bar is opened
// again searches afresh. The repaint finds no marks for the same reason: ShownHits returns nothing
// while asked_ is false.
void FindBar::Close() {
    if (finder_) finder_->Stop();
    finder_.reset();
    hits_.clear();
    navigator_.Reset(0, 1);
    asked_ = false;
    hide();
    image_.update();
    if (host_.searchingChanged) host_.searchingChanged();
    if (parentWidget()) parentWidget()->setFocus();
}

void FindBar::FindNext() {
    Step(true);
}

void FindBar::FindPrevious() {
    Step(false);
}

// asked_ and hits_ are left alone, so the marks stay and Next and Previous go on through the hits
// already found.
void FindBar::Stop() {
    if (!Searching()) return;
    finder_->Stop();
    stopped_ = true;
    // A step may still be waiting for a hit on a page not yet searched, and with the search ended
    // that page will not come.
    navigator_.CancelWaiting();
    ShowCount();
    if (host_.searchingChanged) host_.searchingChanged();
}

// Drops the hits, whose page numbers and boxes belong to the previous rendering. Unlike Close it
// leaves the bar open, and no new search starts until the text is edited, the case box toggled or
// a step taken.
void FindBar::DocumentChanged() {
    if (finder_) finder_->Stop();
    finder_.reset();
    hits_.clear();
    navigator_.Reset(0, 1);
    asked_ = false;
    L_Hits->clear();
    image_.update();
    if (host_.searchingChanged) host_.searchingChanged();
}

// Clears the previous search before it looks at the new text, so the early return below leaves an
// empty state with asked_ false. Step relies on that to learn whether a search began.
void FindBar::Restart() {
    if (finder_) finder_->Stop();
    finder_.reset();
    hits_.clear();
    stopped_ = false;
    failure_.clear();
    asked_ = false;
    scrollPending_ = false;
    image_.update();
    const FindQuery query =
        QueryOf(E_Find->text().toUtf8().toStdString(), C_MatchCase->isChecked());
    if (query.text.empty() || query.text == U" " || !gs_->DocumentOpen()) {
        navigator_.Reset(0, 1);
        L_Hits->clear();
        if (host_.searchingChanged) host_.searchingChanged();
        return;
    }
    FinderOptions options;
    options.program = TGhostScript::RendererProgram();
    options.limits = gs_->Limits();
    options.processes = CoreCount();
    // Page by page as the pages are rendered; a document rendered in sequence, or still being
    // indexed, is searched whole from its start.
    std::optional<PageLayoutOfFile> layout;
    // With a layout the count comes from the layout itself, so that the finder and the navigator
    // work from the same pages.
    int pages = gs_->PageCount();
    if (gs_->PageByPage() && gs_->Index()) {
        layout = LayoutOf(*gs_->Index());
        pages = static_cast<int>(layout->pages.size());
    }
    finder_ = std::make_unique<TextFinder>(gs_->DocumentFile(), layout, pages, options);
    // What goes wrong in a handler reaches the general error report.
    connect(finder_.get(), &TextFinder::pageSearched, this,
            [this](int number, const std::vector<common::render::TextBox>& hits) {
                try {
                    Searched(number, hits);
                } catch (const std::exception& error) {
                    platform::SuiteApplication::ReportError(error);
                }
            });
    connect(finder_.get(), &TextFinder::finished, this,
            [this](bool complete, const std::string& failure) {
                try {
                    Finished(complete, failure);
                } catch (const std::exception& error) {
                    platform::SuiteApplication::ReportError(error);
                }
            });
    const int from = std::max(1, gs_->CurrentPage());
    // In sequence the pages to come are not counted yet: the navigator grows with them.
    navigator_.Reset(layout ? pages : 0, from, layout.has_value());
    // ShownHits and ShowCount give nothing while this is false, so it is set before the finder can
    // report a page.
    asked_ = true;
    finder_->Find(query, from);
    // The first hit from the shown page on is shown as soon as it is known.
    navigator_.Step(true);
    ShowCount();
    if (host_.searchingChanged) host_.searchingChanged();
}

// With the bar hidden or the field empty this only opens the bar. Otherwise it starts a search if
// none was asked for, then moves the navigator; when the next hit is not known yet, nothing is
// shown now and Searched or Finished shows it later.
void FindBar::Step(bool forward) {
    if (!isVisible() || E_Find->text().isEmpty()) {
        Open();
        return;
    }
    if (!asked_) Restart();
    // Restart may have declined, for a single space or with no document open, and then there is
    // nothing to step through.
    if (!asked_) return;
    if (const std::optional<HitPosition> found = navigator_.Step(forward)) Show(*found);
    ShowCount();
}

// Takes one page's result, an empty one too, since the navigator must know that the page is done.
// In sequence the count starts at 0, so page 1 raises it to 1 and page 2 to 2, each before its
// hits are reported.
void FindBar::Searched(int number, const std::vector<common::render::TextBox>& hits) {
    // Stored before the navigator is told: Show goes on to PageSized, which looks the hit's box up
    // here.
    if (!hits.empty()) hits_[number] = hits;
    // In sequence the document's pages are known as they come.
    if (number > navigator_.PageCount())
        if (const std::optional<HitPosition> found = navigator_.SetPageCount(number, false))
            Show(*found);
    if (const std::optional<HitPosition> found =
            navigator_.Searched(number, static_cast<int>(hits.size())))
        Show(*found);
    if (number == gs_->CurrentPage()) image_.update();
    ShowCount();
}

// An incomplete search without a failure text counts as stopped: failure_ stays empty and stopped_
// is set, so the label reads "Stopped, no hits" or ends in "(stopped)".
void FindBar::Finished(bool complete, const std::string& failure) {
    failure_ = complete ? std::string() : failure;
    if (!complete) stopped_ = true;
    // In sequence the number of pages is final only now. Knowing the last page can settle a step
    // that was waiting, and that hit is shown before the waiting is cancelled below.
    if (complete && !finder_->PageByPage())
        if (const std::optional<HitPosition> found =
                navigator_.SetPageCount(navigator_.PagesSearched(), true))
            Show(*found);
    navigator_.CancelWaiting();
    ShowCount();
    if (host_.searchingChanged) host_.searchingChanged();
}

// Marks the scroll as pending and tries it at once. On a page already shown it happens here; after
// a page turn whose picture is not there yet, a later call of PageSized does it.
void FindBar::Show(const HitPosition& position) {
    if (gs_->CurrentPage() != position.page) {
        gs_->GotoPage(position.page);
        if (host_.pageTurned) host_.pageTurned();
    }
    image_.update();
    scrollPending_ = true;
    PageSized();
}

// Each early return after the first leaves scrollPending_ set, so the next call tries again. The
// flag goes only when the current hit is on the shown page, its box is in hits_ and the picture is
// there.
void FindBar::PageSized() {
    if (!scrollPending_) return;
    const std::optional<HitPosition> current = navigator_.Current();
    if (!current || current->page != gs_->CurrentPage()) return;
    const auto found = hits_.find(current->page);
    if (found == hits_.end() || current->index >= static_cast<int>(found->second.size())) return;
    if (image_.Bitmap().isNull()) return;  // the page comes later
    // Cleared before the host scrolls, so a call of PageSized that the scrolling brings about
    // returns at once.
    scrollPending_ = false;
    if (host_.scrollTo)
        host_.scrollTo(ImageRect(found->second[static_cast<std::size_t>(current->index)]));
}

// The order of the cases matters: a failure is told before anything else about a search, and the
// final count only once the finder has stopped running. With a current hit the text reads like "3
// of 12 hits", without one "12 hits".
void FindBar::ShowCount() {
    QString text;
    const int total = navigator_.Total();
    if (!asked_) {
        text.clear();
    } else if (!failure_.empty()) {
        // The failure text is filled in last, so a "%1" within it is not taken for a place to
        // fill.
        text = QStringLiteral("%1 hits; the search failed: %2")
                   .arg(total)
                   .arg(QString::fromStdString(failure_));
    } else if (Searching()) {
        text = total == 0 ? QStringLiteral("Searching...")
                          : QStringLiteral("%1 %2 so far, searching...")
                                .arg(total)
                                .arg(total == 1 ? QStringLiteral("hit") : QStringLiteral("hits"));
    } else if (total == 0) {
        text = stopped_ ? QStringLiteral("Stopped, no hits") : QStringLiteral("No hits");
    } else {
        const int ordinal = navigator_.CurrentOrdinal();
        const QString hits = total == 1 ? QStringLiteral("hit") : QStringLiteral("hits");
        text = ordinal > 0 ? QStringLiteral("%1 of %2 %3").arg(ordinal).arg(total).arg(hits)
                           : QStringLiteral("%1 %2").arg(total).arg(hits);
        if (stopped_) text += QStringLiteral(" (stopped)");
    }
    L_Hits->setText(text);
    L_Hits->setToolTip(text);
}

// Finds the page's unturned size in points from the picture, then has PageToImage place the box.
// At 144 dpi a picture of 1224 by 1584 pixels gives 612 by 792 points; turned by 90 degrees it is
// 1584 by 1224, and swapping the sides gives 612 by 792 again.
QRectF FindBar::ImageRect(const common::render::TextBox& box) const {
    // The picture shown: rendered at the shown resolution, a picture pixel a device pixel,
    // and turned from how the interpreter drew the page.
    const QImage& bitmap = image_.Bitmap();
    ShownPage page;
    page.dpi = gs_->ShownResolution() > 0 ? gs_->ShownResolution() : gs_->Resolution();
    page.devicePixelRatio = image_.devicePixelRatioF();
    page.rotation = gs_->Rotation();
    const bool turned = page.rotation == 90 || page.rotation == 270;
    page.widthPoints = (turned ? bitmap.height() : bitmap.width()) * 72.0 / page.dpi;
    page.heightPoints = (turned ? bitmap.width() : bitmap.height()) * 72.0 / page.dpi;
    const PixelRect r = PageToImage(page, box.left, box.top, box.right, box.bottom);
    return QRectF(r.x, r.y, r.width, r.height);
}

// The picture calls this through the handler set in the constructor. The rectangles keep the order
// of the page's entry in hits_, so the navigator's index fits both; `current` stays -1 when the
// current hit is on another page.
std::vector<QRectF> FindBar::ShownHits(int& current) const {
    current = -1;
    std::vector<QRectF> rects;
    if (!asked_ || image_.Bitmap().isNull()) return rects;
    const auto found = hits_.find(gs_->CurrentPage());
    if (found == hits_.end()) return rects;
    for (const common::render::TextBox& box : found->second) rects.push_back(ImageRect(box));
    const std::optional<HitPosition> position = navigator_.Current();
    if (position && position->page == found->first) current = position->index;
    return rects;
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == E_Find && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Qt does not support exceptions passing through its event handlers, so they are
            // reported here.
            try {
                Step(!(key->modifiers() & Qt::ShiftModifier));
            } catch (const std::exception& error) {
                platform::SuiteApplication::ReportError(error);
            }
            // The key ends here: neither the field nor a widget above it gets to act on Enter.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace vellumor
