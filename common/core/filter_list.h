// The table of file types that the filter dialog edits, read from and written back to the
// file dialogs' filter form: description, "|", pattern, "|", description, "|", pattern ...
#pragma once

#include <string>
#include <vector>

namespace common {

struct FilterEntry {
    std::string name;     // the description shown in the file dialog
    std::string pattern;  // e.g. "*.txt" or "*.ps;*.eps"
};

// The most entries the filter dialog's table holds.
inline constexpr int kMaxFilterEntries = 14;

// Reads at most `maxEntries` entries from `list`; the rest of a longer list is dropped.
// An entry whose description ends the list gets the pattern "*.*"; a list without "|" is one
// entry with an empty description.
std::vector<FilterEntry> ReadFilterList(std::string list, int maxEntries = kMaxFilterEntries);

// The list of `entries`: a description without "(" gets " (pattern)" appended, so the file
// dialog shows what it matches.
std::string BuildFilterList(const std::vector<FilterEntry>& entries);

}  // namespace common
