// The pages of a document rendered page by page, held compressed within a budget: the page
// used least recently goes first, and a page that went is rendered again when it is shown.
#pragma once

#include "common/render/page_store.h"

#include <cstddef>
#include <list>
#include <unordered_map>

namespace vellumor {

class PageCache {
public:
    explicit PageCache(std::size_t budget = std::size_t{256} << 20) : budget_(budget) {}

    // Holds `page` as page `number`, the most recently used; pages beyond the budget go, the
    // least recently used first, never the one just put nor the pinned one.
    void Put(int number, common::render::CompressedPage page);
    // The page, marked as used now; null when it is not held.
    const common::render::CompressedPage* Find(int number);
    bool Has(int number) const { return pages_.count(number) != 0; }
    // The page shown stays whatever comes after it.
    void Pin(int number) { pinned_ = number; }
    void Clear();
    void SetBudget(std::size_t bytes);

    std::size_t Count() const { return pages_.size(); }
    std::size_t Bytes() const { return bytes_; }

private:
    struct Entry {
        common::render::CompressedPage page;
        std::list<int>::iterator use;
    };
    void Trim(int keep);

    std::size_t budget_;
    std::size_t bytes_ = 0;
    int pinned_ = 0;
    std::list<int> uses_;  // most recent first
    std::unordered_map<int, Entry> pages_;
};

}  // namespace vellumor
