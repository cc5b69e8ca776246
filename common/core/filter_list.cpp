#include "common/core/filter_list.h"

namespace common {
namespace {

// The text before the next '|', removed from `list` together with that '|'; the whole rest
// when `list` holds none.
std::string TakeUpToBar(std::string& list) {
    const std::size_t bar = list.find('|');
    std::string part = list.substr(0, bar);
    list.erase(0, bar == std::string::npos ? bar : bar + 1);
    return part;
}

}  // namespace

std::vector<FilterEntry> ReadFilterList(std::string list, int maxEntries) {
    std::vector<FilterEntry> entries;
    while (!list.empty() && static_cast<int>(entries.size()) < maxEntries) {
        FilterEntry entry;
        // A description only stands before a '|'; without one the rest is the pattern.
        if (list.find('|') != std::string::npos) entry.name = TakeUpToBar(list);
        entry.pattern = list.empty() ? std::string("*.*") : TakeUpToBar(list);
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::string BuildFilterList(const std::vector<FilterEntry>& entries) {
    std::string list;
    for (const FilterEntry& entry : entries) {
        list += entry.name;
        if (entry.name.find('(') == std::string::npos) list += " (" + entry.pattern + ")";
        list += '|' + entry.pattern + '|';
    }
    if (!list.empty()) list.pop_back();
    return list;
}

}  // namespace common
