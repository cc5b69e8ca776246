// The viewer's command. For a call that renders, its first render process starts here, before
// any of Qt's libraries is loaded; then the viewer proper (in the suite's private folder) runs
// in this process's place and takes the render process over, so that the two load their
// libraries side by side.
#include "common/render/handed_process.h"
#include "common/render/render_program.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

namespace {

// --render or --find among the options, which end at "--"; as the viewer reads them, a value
// may follow after "=".
bool Renders(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") return false;
        for (const std::string_view mode : {"--render", "--find"}) {
            if (arg.substr(0, mode.size()) != mode) continue;
            if (arg.size() == mode.size() || arg[mode.size()] == '=') return true;
        }
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    // Should it not start, the viewer starts its own.
    if (Renders(argc, argv))
        common::render::HandOnRenderProcess(common::render::RenderProcessProgram());
    const std::string viewer = common::render::PrivateProgram("vellumor");
    execv(viewer.c_str(), argv);
    std::fprintf(stderr, "vellumor: cannot start %s: %s\n", viewer.c_str(), std::strerror(errno));
    return 1;
}
