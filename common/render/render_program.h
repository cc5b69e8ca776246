// Where the render process's executable lies: beside the running program, as it is installed
// (bin/ and libexec/<suite>/) and as it is built (build/<program>/ and the same path from there).
#pragma once

#include <string>

namespace common::render {

// The render process for the running program, found from its own executable's path (never
// through PATH).
std::string RenderProcessProgram();

// The same for the executable `program` (a full path).
std::string RenderProcessProgramFor(const std::string& program);

}  // namespace common::render
