// Render processes started ahead of the program that uses them. A launcher without Qt starts
// them and then executes the program in its place, so that the processes load the interpreter
// library while the program loads Qt's; the program takes them over for its first render
// processes. Until then each waits, and it learns its limits and its folder from its first
// request (Msg::Limits).
#pragma once

#include "common/render/render_process.h"

#include <optional>
#include <string>

namespace common::render {

// In the launcher, before it executes the program: starts `count` processes of `program` side
// by side and names them in the environment, for whatever this process executes next, without
// waiting for them. False, with nothing handed on, when none can be started.
bool HandOnRenderProcesses(const std::string& program, int count);

// In the program, before it starts anything: takes over the processes its environment names
// that are its own (running children of this process that executed the render program, their
// pipes open here). The names leave the environment either way, so that no process started
// later sees them.
void TakeOverRenderProcesses();

// A process started ahead: its id, the ends of its two pipes here and, until it is taken
// over, the end of a pipe that its exec closes (or its error comes through).
struct HandedProcess : ProcessEnds {
    int status = -1;
};

// The next process taken over, once each, for a render process of `program` (started from
// another executable, they stay where they are: they end with this program).
std::optional<HandedProcess> TakeHandedProcess(const std::string& program);

// Ends the processes taken over and not handed out, once the program has all it needs,
// without waiting for them to go.
void ReleaseHandedProcesses();

// The environment variable that names the processes: "COUNT PID REQUESTS EVENTS STATUS ...
// PROGRAM", a pid and three pipe ends for each.
inline constexpr const char* kHandedProcessVariable = "PRINT_SUITE_RENDER_PROCESS";

}  // namespace common::render
