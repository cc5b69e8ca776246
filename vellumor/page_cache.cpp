/*
 * Holds the pages in a map by number and their order of use in a list. Each map entry keeps its
 * list iterator, so a page found moves to the front without a search. Both containers and the byte
 * count must change together, because Trim looks up each listed number unchecked.
 */
#include "vellumor/page_cache.h"

namespace vellumor {

void PageCache::Put(int number, common::render::CompressedPage page) {
    if (auto found = pages_.find(number); found != pages_.end()) {
        bytes_ -= found->second.page.HeldBytes();
        uses_.erase(found->second.use);
        pages_.erase(found);
    }
    uses_.push_front(number);
    bytes_ += page.HeldBytes();
    pages_.emplace(number, Entry{std::move(page), uses_.begin()});
    Trim(number);
}

const common::render::CompressedPage* PageCache::Find(int number) {
    auto found = pages_.find(number);
    if (found == pages_.end()) return nullptr;
    uses_.splice(uses_.begin(), uses_, found->second.use);
    return &found->second.page;
}

void PageCache::Clear() {
    pages_.clear();
    uses_.clear();
    bytes_ = 0;
}

void PageCache::SetBudget(std::size_t bytes) {
    budget_ = bytes;
    Trim(0);
}

void PageCache::Trim(int keep) {
    auto use = uses_.end();
    while (bytes_ > budget_ && use != uses_.begin()) {
        --use;
        const int number = *use;
        if (number == keep || number == pinned_) continue;
        auto found = pages_.find(number);
        bytes_ -= found->second.page.HeldBytes();
        // erase gives the entry behind the removed one, so the next step lands on the next more
        // recent page.
        use = uses_.erase(use);
        pages_.erase(found);
    }
}

}  // namespace vellumor
