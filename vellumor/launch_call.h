// What the viewer's launcher reads of a call, before any of Qt is loaded: standard C++ only.
#pragma once

#include <string>
#include <vector>

namespace vellumor {

// The render processes a call needs at once, as the viewer reads its options (`args` after
// the program's name; they end at "--", and a value follows a blank or "="): for --render and
// --find, one for each job, as many as --jobs says (the viewer's default: one a core), at most
// one of the `cores` and one a page that --pages names; none for anything else. Where the
// viewer will refuse the value of --jobs or --pages, one.
int RenderProcessesFor(const std::vector<std::string>& args, int cores);

}  // namespace vellumor
