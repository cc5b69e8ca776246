/*
 * Keeps the hit count of each page as results come in and works out which hit a step moves to.
 * Step, Searched and SetPageCount all rely on Decide, which reads the counts and changes nothing.
 * A step that meets an unsearched page is kept as a direction in waiting_, and accepted updates
 * try it again until it can be decided. Reset comes first, as results for pages outside its count
 * are dropped.
 */
#include "vellumor/find_navigator.h"

#include <algorithm>

namespace vellumor {

void FindNavigator::Reset(int pageCount, int startPage, bool countKnown) {
    pageCount_ = std::max(0, pageCount);
    countKnown_ = countKnown;
    // A known count pulls the start back into the document: page 9 of 5 becomes 5. While the count
    // is open, 9 stays.
    start_ = std::max(1, countKnown ? std::min(startPage, std::max(1, pageCount_)) : startPage);
    hits_.assign(static_cast<std::size_t>(pageCount_) + 1, -1);
    searched_ = total_ = 0;
    current_.reset();
    waiting_.reset();
}

int FindNavigator::HitsOn(int page) const {
    if (page < 1 || page > pageCount_) return 0;
    return std::max(0, hits_[static_cast<std::size_t>(page)]);
}

std::optional<HitPosition> FindNavigator::Searched(int page, int hits) {
    if (page < 1 || page > pageCount_) return std::nullopt;
    int& known = hits_[static_cast<std::size_t>(page)];
    if (known >= 0) return std::nullopt;
    // A negative count is stored as 0, since -1 would leave the page marked as not searched.
    known = std::max(0, hits);
    ++searched_;
    total_ += known;
    return DecideWaiting();
}

std::optional<HitPosition> FindNavigator::DecideWaiting() {
    if (!waiting_) return std::nullopt;
    bool wait = false;
    const std::optional<HitPosition> found = Decide(*waiting_, wait);
    if (wait) return std::nullopt;
    waiting_.reset();
    if (found) current_ = found;
    return found;
}

std::optional<HitPosition> FindNavigator::SetPageCount(int pageCount, bool countKnown) {
    pageCount = std::max(0, pageCount);
    // The counts of pages that fall away must leave the totals before the resize drops them.
    for (int page = pageCount + 1; page <= pageCount_; ++page) {
        const int hits = hits_[static_cast<std::size_t>(page)];
        if (hits >= 0) {
            --searched_;
            total_ -= hits;
        }
    }
    hits_.resize(static_cast<std::size_t>(pageCount) + 1, -1);
    pageCount_ = pageCount;
    countKnown_ = countKnown;
    if (current_ && current_->page > pageCount_) current_.reset();
    return DecideWaiting();
}

std::optional<HitPosition> FindNavigator::Step(bool forward) {
    if (pageCount_ == 0 && countKnown_) return std::nullopt;
    bool wait = false;
    const std::optional<HitPosition> found = Decide(forward, wait);
    // A new step replaces one still waiting, so at most one waits.
    waiting_.reset();
    if (wait) {
        waiting_ = forward;
        return std::nullopt;
    }
    if (found) current_ = found;
    return found;
}

std::optional<HitPosition> FindNavigator::Decide(bool forward, bool& wait) const {
    wait = false;
    int page = start_;
    if (current_) {
        const int onPage = HitsOn(current_->page);
        if (forward && current_->index + 1 < onPage)
            return HitPosition{current_->page, current_->index + 1};
        if (!forward && current_->index > 0 && current_->index - 1 < onPage)
            return HitPosition{current_->page, current_->index - 1};
        page = current_->page + (forward ? 1 : -1);
    }
    // Every page once, from `page` on, round the document's end; the current page last, for
    // its first (last) hit.
    if (!countKnown_ && forward && page > pageCount_) {
        wait = true;
        return std::nullopt;
    }
    for (int k = 0; k < pageCount_; ++k) {
        // Beyond the pages known so far of a document still being searched in sequence.
        if (!countKnown_ && (forward ? page + k > pageCount_ : page - k < 1)) {
            wait = true;
            return std::nullopt;
        }
        // Counts from 0, wraps and counts from 1 again: with 5 pages, a step back from page 1
        // gives page 0, and (-1 % 5 + 5) % 5 + 1 is 5. The added count is needed because % keeps
        // the sign of its left side.
        const int q = ((page - 1 + (forward ? k : -k)) % pageCount_ + pageCount_) % pageCount_ + 1;
        const int hits = hits_[static_cast<std::size_t>(q)];
        if (hits < 0) {
            wait = true;
            return std::nullopt;
        }
        if (hits > 0) return HitPosition{q, forward ? 0 : hits - 1};
    }
    return std::nullopt;
}

int FindNavigator::CurrentOrdinal() const {
    if (!current_) return 0;
    int before = 0;
    // Unsearched pages count as 0, so the number can still grow when earlier pages come in.
    for (int q = 1; q < current_->page; ++q) before += HitsOn(q);
    return before + current_->index + 1;
}

}  // namespace vellumor
