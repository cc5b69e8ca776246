// A PostScript-like file of realistic lines for the line reader benchmark and its peers:
// short operators, long hexadecimal image lines and DSC comments, the same on every run.
#pragma once

#include <cstdint>
#include <string>

namespace bench {

// Writes about `bytes` bytes to `path`; returns the number of lines written.
long long WritePostScriptSample(const std::string& path, long long bytes);

}  // namespace bench
