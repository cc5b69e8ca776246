// The viewer's command. For a call that renders, its first render processes start here, before
// any of Qt's libraries is loaded; then the viewer proper (in the suite's private folder) runs
// in this process's place and takes the render processes over, so that they load their
// libraries side by side.
#include "common/render/handed_process.h"
#include "common/render/render_program.h"
#include "vellumor/batch_call.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Should they not start, the viewer starts its own.
    if (const int processes = vellumor::RenderProcessesFor(args, vellumor::CoreCount());
        processes > 0)
        common::render::HandOnRenderProcesses(common::render::RenderProcessProgram(), processes);
    const std::string viewer = common::render::PrivateProgram("vellumor");
    execv(viewer.c_str(), argv);
    std::fprintf(stderr, "vellumor: cannot start %s: %s\n", viewer.c_str(), std::strerror(errno));
    return 1;
}
