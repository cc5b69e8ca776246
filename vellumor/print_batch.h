// `vellumor --print QUEUE|LPT1..LPT4 [--pages LIST] FILE`: the viewer's printing without a
// window, through the same job as File > Print.
#pragma once

#include <string>
#include <vector>

namespace vellumor {

// True when the arguments ask for printing (and not for the help).
bool IsPrintCall(const std::vector<std::string>& args);

// Prints; messages on stderr. 0 printed, 1 failed (the file, the pages, the destination),
// 2 a wrong call.
int RunPrintBatch(const std::vector<std::string>& args);

}  // namespace vellumor
