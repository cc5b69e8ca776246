// The viewer's command. For a call that renders, its first render processes start here, before
// any of Qt's libraries is loaded; then the viewer proper (in the suite's private folder) runs
// in this process's place and takes the render processes over, so that they load their
// libraries side by side.
#include "common/render/handed_process.h"
#include "common/render/render_program.h"
#include "vellumor/page_list.h"

#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace {

// The value of option `name` at argv[i] ("--name VALUE" or "--name=VALUE"), if it is there.
std::optional<std::string> Value(int argc, char** argv, int i, std::string_view name) {
    const std::string_view arg = argv[i];
    if (arg.substr(0, name.size()) != name) return std::nullopt;
    if (arg.size() == name.size()) {
        if (i + 1 < argc) return std::string(argv[i + 1]);
        return std::nullopt;
    }
    if (arg[name.size()] == '=') return std::string(arg.substr(name.size() + 1));
    return std::nullopt;
}

// The render processes a call needs at once, as the viewer reads its options (which end at
// "--"): for --render and --find, one for each job, as many as --jobs says (the viewer's
// default: one a core), at most one a core and one a page that --pages names; none for
// anything else. Where the viewer will refuse the call, one.
int RenderProcessesFor(int argc, char** argv) {
    bool renders = false;
    long jobs = 0;
    long pages = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (arg == "--") break;
        for (const std::string_view mode : {"--render", "--find"}) {
            if (arg.substr(0, mode.size()) != mode) continue;
            if (arg.size() == mode.size() || arg[mode.size()] == '=') renders = true;
        }
        if (const std::optional<std::string> value = Value(argc, argv, i, "--jobs")) {
            char* end = nullptr;
            errno = 0;
            jobs = std::strtol(value->c_str(), &end, 10);
            if (errno != 0 || end == value->c_str() || *end != '\0' || jobs < 1) jobs = 1;
        }
        if (const std::optional<std::string> value = Value(argc, argv, i, "--pages")) {
            const std::optional<std::vector<int>> list = vellumor::ParsePageList(*value);
            pages = list ? static_cast<long>(list->size()) : 1;
        }
    }
    if (!renders) return 0;
    const long cores = std::max(1L, sysconf(_SC_NPROCESSORS_ONLN));
    long processes = jobs > 0 ? std::min(jobs, cores) : cores;
    if (pages > 0) processes = std::min(processes, pages);
    return static_cast<int>(processes);
}

}  // namespace

int main(int argc, char** argv) {
    // Should they not start, the viewer starts its own.
    if (const int processes = RenderProcessesFor(argc, argv); processes > 0)
        common::render::HandOnRenderProcesses(common::render::RenderProcessProgram(), processes);
    const std::string viewer = common::render::PrivateProgram("vellumor");
    execv(viewer.c_str(), argv);
    std::fprintf(stderr, "vellumor: cannot start %s: %s\n", viewer.c_str(), std::strerror(errno));
    return 1;
}
