// Where the render process's executable lies: in the suite's private folder beside the
// programs, as it is installed (bin/ and libexec/<suite>/) and as it is built (build/<program>/
// and the same path from there). A program that itself lies in that folder (one that a
// launcher of its own executes) finds it beside itself.
#pragma once

#include <string>

namespace common::render {

// The render process for the running program, found from its own executable's path (never
// through PATH).
std::string RenderProcessProgram();

// The same for the executable `program` (a full path).
std::string RenderProcessProgramFor(const std::string& program);

// Another executable `name` of the private folder, for the running program.
std::string PrivateProgram(const std::string& name);

}  // namespace common::render
