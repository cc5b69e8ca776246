// The viewer's job without a window, for scripts and tests: renders a PostScript file
// through the rendering component and writes every page as page-N.png.
#pragma once

#include "vellumor/page_list.h"

#include <string>
#include <vector>

namespace vellumor {

// True when the arguments ask for the batch job (or its help) rather than the windows.
bool IsBatchCall(const std::vector<std::string>& args);

// Runs the batch job; the interpreter's output goes to stdout, its errors and the messages
// to stderr. Returns the exit status: 0 done, 1 the file is missing or the job failed,
// 2 a wrong call.
int RunBatch(const std::vector<std::string>& args);

}  // namespace vellumor
