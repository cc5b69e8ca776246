// The options of the viewer's batch calls, which the viewer and its launcher read alike, and
// what the launcher makes of a call before any of Qt is loaded: standard C++ only.
#pragma once

#include "platform/command_line.h"

#include <vector>

namespace vellumor {

// --render FILE and its options.
const std::vector<platform::OptionSpec>& RenderCallOptions();
// --find TEXT FILE and its options.
const std::vector<platform::OptionSpec>& FindCallOptions();

// The cores of this machine, at least 1: more render processes at once than these bring
// nothing.
int CoreCount();

// The render processes a call needs at once (`args` after the program's name): for a
// --render or --find call that the options allow, one for each job, as many as --jobs says
// (the viewer's default: one a core), at most one of the `cores` and one a page that --pages
// names. None for anything else, nor where the viewer will refuse the options or the value
// of --jobs or --pages.
int RenderProcessesFor(const std::vector<std::string>& args, int cores);

}  // namespace vellumor
