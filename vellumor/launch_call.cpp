/*
 * Works out from the command line how many render processes to start: one pass over the arguments
 * gathers the mode and the limits, and the count is made after it, so --jobs may come before or
 * after --render.
 */
#include "vellumor/launch_call.h"

#include "vellumor/page_list.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <string_view>

namespace vellumor {

namespace {

// The value of option `name` at args[i] ("--name VALUE" or "--name=VALUE"), if it is there.
std::optional<std::string> Value(const std::vector<std::string>& args, std::size_t i,
                                 std::string_view name) {
    const std::string_view arg = args[i];
    if (arg.substr(0, name.size()) != name) return std::nullopt;
    // A longer option such as --jobsx passes the prefix test above but gets no value, as neither
    // the argument's end nor = follows the name.
    if (arg.size() == name.size()) {
        if (i + 1 < args.size()) return args[i + 1];
        return std::nullopt;
    }
    if (arg[name.size()] == '=') return std::string(arg.substr(name.size() + 1));
    return std::nullopt;
}

}  // namespace

int RenderProcessesFor(const std::vector<std::string>& args, int cores) {
    bool renders = false;
    int jobs = 0;
    int pages = 0;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string_view arg = args[i];
        if (arg == "--") break;
        for (const std::string_view mode : {"--render", "--find"}) {
            if (arg.substr(0, mode.size()) != mode) continue;
            if (arg.size() == mode.size() || arg[mode.size()] == '=') renders = true;
        }
        if (const std::optional<std::string> value = Value(args, i, "--jobs")) {
            const char* end = value->data() + value->size();
            const auto [stop, error] = std::from_chars(value->data(), end, jobs);
            // The whole value must be a number: 4x stops before the end and, like 0, counts as one
            // job. So jobs is 0 only when no value was given.
            if (error != std::errc() || stop != end || value->empty() || jobs < 1) jobs = 1;
        }
        if (const std::optional<std::string> value = Value(args, i, "--pages")) {
            const std::optional<std::vector<int>> list = ParsePageList(*value);
            pages = list ? static_cast<int>(list->size()) : 1;
        }
    }
    if (!renders) return 0;
    cores = std::max(1, cores);
    // With --jobs 8, 4 cores and 3 pages, this gives 4 and the page limit then 3.
    int processes = jobs > 0 ? std::min(jobs, cores) : cores;
    if (pages > 0) processes = std::min(processes, pages);
    return processes;
}

}  // namespace vellumor
