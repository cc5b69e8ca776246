/*
 * Compares the text typed into the counter with the pages' labels and numbers, giving 0 when
 * nothing fits. PageAsked tries one reading after another and takes the first that yields a page.
 * Blanks are trimmed from both the typed text and the labels, as views into the caller's strings,
 * so nothing is copied until ShownLabel returns its result.
 */
#include "vellumor/page_labels.h"

#include <algorithm>
#include <cctype>
#include <string_view>

namespace vellumor {

namespace {

std::string_view Trimmed(std::string_view text) {
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.front())))
        text.remove_prefix(1);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.remove_suffix(1);
    return text;
}

// The page number `text` spells (digits only), 0 when it is none or out of range.
int Ordinal(std::string_view text, int count) {
    // At most nine digits, so the value stays below 1,000,000,000 and cannot overflow an int;
    // leading zeros count towards the nine.
    if (text.empty() || text.size() > 9) return 0;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return 0;
        value = value * 10 + (c - '0');
    }
    return value >= 1 && value <= count ? value : 0;
}

bool SameIgnoringCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// The next page after `current` (around to the first) whose label `matches`.
template <typename Match>
int NextLabelled(const std::vector<std::string>& labels, int count, int current, Match matches) {
    const int n = std::min<int>(count, static_cast<int>(labels.size()));
    for (int step = 1; step <= n; ++step) {
        // With n = 5 and current = 3, step 1 gives page 4, step 3 wraps to page 1 and step 5 ends
        // on page 3 itself, so a label only the current page has is still found.
        const int page = (std::clamp(current, 0, n) + step - 1) % n + 1;
        if (matches(Trimmed(labels[static_cast<std::size_t>(page - 1)]))) return page;
    }
    return 0;
}

// "n of m", alone or in parentheses after a label: the page n.
int CounterPage(std::string_view text, int count) {
    if (!text.empty() && text.back() == ')') {
        const std::size_t open = text.rfind('(');
        if (open == std::string_view::npos) return 0;
        // For "iv (4 of 120)" open is 3 and the size 13, so 8 characters from index 4 are left: "4
        // of 120".
        text = text.substr(open + 1, text.size() - open - 2);
    }
    const std::size_t of = text.find(" of ");
    // The total only has to be a number of at least 1; it is not compared with count, which limits
    // the page alone.
    if (of == std::string_view::npos || Ordinal(Trimmed(text.substr(of + 4)), 1 << 30) == 0)
        return 0;
    return Ordinal(Trimmed(text.substr(0, of)), count);
}

}  // namespace

std::string ShownLabel(const std::vector<std::string>& labels, int page) {
    if (page < 1 || page > static_cast<int>(labels.size())) return {};
    const std::string_view label = Trimmed(labels[static_cast<std::size_t>(page - 1)]);
    // Compared as text, so "04" on page 4 is still shown.
    if (label == std::to_string(page)) return {};
    return std::string(label);
}

int PageAsked(const std::vector<std::string>& labels, int count, int current,
              const std::string& typed) {
    std::string_view text = Trimmed(typed);
    if (text.empty()) return 0;
    // Returns at once, so "#" with a bad number gives 0 and is not tried as a label.
    if (text.front() == '#') return Ordinal(Trimmed(text.substr(1)), count);
    std::string_view label = text;
    if (label.size() >= 2 && label.front() == '(' && label.back() == ')')
        label = Trimmed(label.substr(1, label.size() - 2));
    if (const int page =
            NextLabelled(labels, count, current, [&](std::string_view l) { return l == label; }))
        return page;
    if (const int page = Ordinal(text, count)) return page;
    if (const int page = NextLabelled(labels, count, current, [&](std::string_view l) {
            return !l.empty() && SameIgnoringCase(l, label);
        }))
        return page;
    return CounterPage(text, count);
}

}  // namespace vellumor
