// A search through a document's text: its pages' text taken by render processes (the text
// device) and searched as each page comes, page by page in several processes from a chosen
// page on, or the whole document in sequence in one. Driven by events, like rendering.
#pragma once

#include "common/render/page_text.h"
#include "common/render/render_process.h"
#include "vellumor/render_pool.h"
#include "vellumor/text_search.h"

#include <QObject>

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vellumor {

struct FinderOptions {
    std::string program;  // the executable started in its render mode
    common::render::RenderLimits limits;
    int processes = 1;  // at most, page by page
};

class TextFinder : public QObject {
    Q_OBJECT

public:
    // `layout`: the document's sections when it can be taken page by page, else it runs whole.
    TextFinder(std::string fileName, std::optional<PageLayoutOfFile> layout, int pageCount,
               FinderOptions options, QObject* parent = nullptr);
    ~TextFinder() override;

    // Searches for `query`, page by page from `fromPage` to the end and then from page 1 on;
    // in sequence from page 1. Ends a search that runs.
    void Find(const FindQuery& query, int fromPage);
    // Ends the search at once; no signal follows.
    void Stop();
    bool Running() const { return pool_ != nullptr; }
    bool PageByPage() const { return layout_.has_value(); }

signals:
    // Every page searched, with its hits (none, too) in the page's points.
    void pageSearched(int number, const std::vector<common::render::TextBox>& hits);
    // The interpreter's messages (its errors, what the document prints).
    void text(const std::string& text);
    // The search is over: `complete` when every page was searched; `failure` says why not.
    void finished(bool complete, const std::string& failure);

private:
    void PageText(int number, const std::string& deviceText);
    void End(bool complete, const std::string& failure);

    std::string fileName_;
    std::optional<PageLayoutOfFile> layout_;
    int pageCount_;
    FinderOptions options_;
    FindQuery query_;
    std::unique_ptr<RenderPool> pool_;
    int searched_ = 0;
    std::string failure_;
};

}  // namespace vellumor
