#include "vellumor/page_list.h"

#include <charconv>

namespace vellumor {

namespace {

bool WholeNumber(const std::string& text, int& value) {
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    return error == std::errc() && stop == end && !text.empty();
}

}  // namespace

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
        int first = 0;
        int last = 0;
        if (dash == std::string::npos) {
            if (!WholeNumber(item, first)) return std::nullopt;
            last = first;
        } else if (!WholeNumber(item.substr(0, dash), first) ||
                   !WholeNumber(item.substr(dash + 1), last)) {
            return std::nullopt;
        }
        if (first < 1 || last < first || last > kMostPages) return std::nullopt;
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
