// The list of pages a user names, such as "1,5-9,11003": standard C++ only, for the viewer and
// its launcher alike.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace vellumor {

// The pages of "1,5-9,11003", each once in the order first named; nothing for a wrong list.
std::optional<std::vector<int>> ParsePageList(const std::string& text);

}  // namespace vellumor
