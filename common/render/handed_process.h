// A render process started ahead of the program that uses it. A launcher without Qt starts
// it and then executes the program in its place, so that the process loads the interpreter
// library while the program loads Qt's; the program takes it over for its first render
// process. Until then it waits, and it learns its limits and its folder from its first request
// (Msg::Limits).
#pragma once

#include "common/render/render_process.h"

#include <optional>
#include <string>

namespace common::render {

// In the launcher, before it executes the program: starts `program` and names it in the
// environment, for whatever this process executes next. False, with nothing handed on, when
// it cannot be started.
bool HandOnRenderProcess(const std::string& program);

// In the program, before it starts anything: takes over the process its environment names if
// it is one of its own (a running child of this process, both its pipes open here). The name
// leaves the environment either way, so that no process started later sees it.
void TakeOverRenderProcess();

using HandedProcess = ProcessEnds;

// The process taken over, once, for the first render process of `program` (started from
// another executable, it stays where it is: it ends with this program).
std::optional<HandedProcess> TakeHandedProcess(const std::string& program);

// The environment variable that names the process: "PID REQUESTS EVENTS PROGRAM".
inline constexpr const char* kHandedProcessVariable = "PRINT_SUITE_RENDER_PROCESS";

}  // namespace common::render
