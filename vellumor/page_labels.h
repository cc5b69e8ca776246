// The pages' own labels ("%%Page: iv 4"): the label the counter shows beside the page number,
// and the page that a text typed into the counter asks for.
#pragma once

#include <string>
#include <vector>

namespace vellumor {

// The label of `page` (1-based) worth showing: empty when it has none or when it is just its
// own number ("%%Page: 4 4").
std::string ShownLabel(const std::vector<std::string>& labels, int page);

// The page that `typed` asks for, of `count` pages with these labels while `current` is
// shown; 0 when it names none. In this order:
//  - "#N" is the Nth page, whatever the labels say;
//  - a text that is a page's label (blanks around it and a PostScript string's parentheses
//    do not count; letters of either case when no label matches exactly) is that page; of
//    several pages with the label, the next one after `current`, so that Enter again goes on;
//  - a number that is no label is the page of that number;
//  - the counter's own text ("iv (4 of 120)", "4 of 120") is the page it names.
int PageAsked(const std::vector<std::string>& labels, int count, int current,
              const std::string& typed);

}  // namespace vellumor
