// `vellumor --find TEXT FILE`: the pages of a document that hold a text, for scripts.
#pragma once

#include <string>
#include <vector>

namespace vellumor {

// True when the arguments ask for the search.
bool IsFindCall(const std::vector<std::string>& args);

// Prints each page with hits as one line, "PAGE HITS LABEL": the page's number from 1 in
// the document's order, its number of hits, and its label from the document's page comment
// (the number again without one), in page order. Returns 0 with hits, 1 with none or a
// failure (stderr says which), 2 for a wrong call.
int RunFind(const std::vector<std::string>& args);

}  // namespace vellumor
