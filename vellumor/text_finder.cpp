/*
 * Runs one text search at a time by feeding a document to a RenderPool and turning the pool's
 * signals into its own. Find starts a pool, PageText matches each page's text against the stored
 * query, and End reports the result. The count of searched pages and the last failure belong to
 * the current search, and Find resets both.
 */
#include "vellumor/text_finder.h"

#include "common/render/interpreter_args.h"

namespace vellumor {

using common::render::Msg;

TextFinder::TextFinder(std::string fileName, std::optional<PageLayoutOfFile> layout, int pageCount,
                       FinderOptions options, QObject* parent)
    : QObject(parent),
      fileName_(std::move(fileName)),
      layout_(std::move(layout)),
      pageCount_(pageCount),
      options_(std::move(options)) {}

TextFinder::~TextFinder() {
    Stop();
}

// Disconnecting comes before the release, so a pool still waiting for deletion cannot reach this
// object. Once pool_ is empty, Running() is false and a second call does nothing.
void TextFinder::Stop() {
    if (!pool_) return;
    pool_->Stop();
    pool_->disconnect(this);
    // Deleted later: this may run inside one of its signals.
    pool_.release()->deleteLater();
}

void TextFinder::Find(const FindQuery& query, int fromPage) {
    Stop();
    query_ = query;
    searched_ = 0;
    failure_.clear();
    PoolOptions options;
    options.program = options_.program;
    options.limits = options_.limits;
    options.arguments = common::render::TextArguments(options_.program);
    options.processes = options_.processes;
    options.text = true;
    if (layout_) {
        pool_ = std::make_unique<RenderPool>(fileName_, *layout_, options);
    } else {
        pool_ = std::make_unique<RenderPool>(fileName_, options);
    }
    RenderPool* pool = pool_.get();
    connect(pool, &RenderPool::pageText, this,
            [this](int number, const std::string& deviceText) { PageText(number, deviceText); });
    connect(pool, &RenderPool::text, this,
            [this](Msg, const std::string& text) { emit this->text(text); });
    // A refused page still counts as searched and is reported without hits, but its failure keeps
    // the search from ending as complete. A later refusal replaces the earlier reason.
    connect(pool, &RenderPool::refused, this, [this](int number, const std::string& why) {
        failure_ = "Page " + std::to_string(number) + ": " + why;
        emit pageSearched(number, {});
        ++searched_;
    });
    connect(pool, &RenderPool::mismatch, this, [this](int) {
        End(false,
            "The pages of this document do not follow its structure comments; search it with "
            "View > Render in Sequence.");
    });
    // Page by page, the message is only kept and the pool's finished signal ends the search; in
    // sequence it ends here.
    connect(pool, &RenderPool::failed, this, [this](const std::string& message) {
        failure_ = message;
        if (!layout_) End(false, message);
    });
    connect(pool, &RenderPool::finished, this, [this](bool done) {
        const bool complete = done && (layout_ ? searched_ >= pageCount_ : true);
        End(complete && failure_.empty(), failure_);
    });
    if (layout_) {
        std::vector<int> order;
        const int count = static_cast<int>(layout_->pages.size());
        // With 5 pages, starting at 4 gives 4, 5, 1, 2, 3, and starting at 9 is held to 5. The
        // inner max keeps clamp's bounds in order when there are no pages.
        const int from = std::clamp(fromPage, 1, std::max(1, count));
        order.reserve(static_cast<std::size_t>(count));
        for (int page = from; page <= count; ++page) order.push_back(page);
        for (int page = 1; page < from; ++page) order.push_back(page);
        pool->Want(order);
        if (count == 0) End(true, {});
    }
}

void TextFinder::PageText(int number, const std::string& deviceText) {
    std::vector<common::render::TextBox> hits;
    for (const common::render::PageText& page : common::render::ParsePageText(deviceText))
        for (const common::render::TextBox& box : FindInPage(page, query_)) hits.push_back(box);
    ++searched_;
    emit pageSearched(number, hits);
}

// Stopping first means that a slot on finished already sees Running() as false.
void TextFinder::End(bool complete, const std::string& failure) {
    Stop();
    emit finished(complete, failure);
}

}  // namespace vellumor
