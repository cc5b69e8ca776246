#include "vellumor/page_list.h"

#include "platform/command_line.h"

namespace vellumor {

std::optional<std::vector<int>> ParsePageList(const std::string& text) {
    // Numbers from 1 and ranges "a-b" with a <= b, separated by commas; each page once, in
    // the order first named. A range is bounded so that a typo asks for no billion pages.
    constexpr int kMostPages = 10'000'000;
    std::vector<int> pages;
    std::vector<bool> seen;
    std::size_t at = 0;
    while (at <= text.size()) {
        std::size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        const std::string item = text.substr(at, comma - at);
        const std::size_t dash = item.find('-');
        const std::optional<int> from =
            platform::NumberInRange(item.substr(0, dash), 1, kMostPages);
        const std::optional<int> to =
            dash == std::string::npos
                ? from
                : platform::NumberInRange(item.substr(dash + 1), 1, kMostPages);
        if (!from || !to || *to < *from) return std::nullopt;
        const int first = *from;
        const int last = *to;
        if (seen.size() <= static_cast<std::size_t>(last)) seen.resize(last + 1);
        for (int n = first; n <= last; ++n)
            if (!seen[static_cast<std::size_t>(n)]) {
                seen[static_cast<std::size_t>(n)] = true;
                pages.push_back(n);
            }
        at = comma + 1;
    }
    return pages;
}

}  // namespace vellumor
