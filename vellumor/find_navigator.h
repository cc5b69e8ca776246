// Which hit of a search comes next: the pages' hits as they are searched, in any order, and
// the step to the next or previous hit across pages, wrapping at the document's ends. A step
// that needs a page not yet searched waits for it.
#pragma once

#include <optional>
#include <vector>

namespace vellumor {

struct HitPosition {
    int page = 0;   // from 1
    int index = 0;  // the hit's number on its page, from 0
};

class FindNavigator {
public:
    // A new search of pages 1 to `pageCount`; the first step starts at `startPage`. Without
    // `countKnown` (a document searched in sequence) more pages may come: a step does not
    // go round the end before SetPageCount says there are no more.
    void Reset(int pageCount, int startPage, bool countKnown = true);
    // The pages there are after all; when that decides a waiting step, its hit.
    std::optional<HitPosition> SetPageCount(int pageCount, bool countKnown);
    int PageCount() const { return pageCount_; }
    // The hits of `page` have come. When that decides a waiting step, its hit (now current).
    std::optional<HitPosition> Searched(int page, int hits);
    // The next (or previous) hit from the current one; without a current hit the first at or
    // after the start page (the last at or before it). Nothing yet when the step must wait for
    // a page, or when the document has no hits.
    std::optional<HitPosition> Step(bool forward);
    // Waiting steps are given up (the search stopped).
    void CancelWaiting() { waiting_.reset(); }

    bool Waiting() const { return waiting_.has_value(); }
    std::optional<HitPosition> Current() const { return current_; }
    int HitsOn(int page) const;
    int Total() const { return total_; }
    int PagesSearched() const { return searched_; }
    bool Complete() const { return countKnown_ && searched_ == pageCount_; }
    // The current hit's number among all (from 1), counted in page order; 0 without one.
    int CurrentOrdinal() const;

private:
    // Decides the step `forward` from the current hit or the start: the hit, or nothing with
    // `wait` set when a page on the way is not searched yet.
    std::optional<HitPosition> Decide(bool forward, bool& wait) const;
    std::optional<HitPosition> DecideWaiting();

    int pageCount_ = 0;
    int start_ = 1;
    bool countKnown_ = true;
    std::vector<int> hits_;  // -1: not searched
    int searched_ = 0;
    int total_ = 0;
    std::optional<HitPosition> current_;
    std::optional<bool> waiting_;  // the direction of the step that waits
};

}  // namespace vellumor
