/*
 * Works out from a bare argument list how many render processes a batch call wants. The two option
 * tables are each built once and handed out by reference. RenderProcessesFor scans the arguments
 * against the render table, then the find table, and the first scan that succeeds and holds its
 * command settles the number.
 */
#include "vellumor/batch_call.h"

#include "vellumor/page_list.h"

#include <algorithm>
#include <climits>
#include <optional>
#include <string>
#include <thread>

namespace vellumor {

const std::vector<platform::OptionSpec>& RenderCallOptions() {
    static const std::vector<platform::OptionSpec> options = {
        {"render", true},     {"resolution", true}, {"png-dir", true}, {"no-png", false},
        {"antialias", false}, {"timeout", true},    {"jobs", true},    {"pages", true}};
    return options;
}

const std::vector<platform::OptionSpec>& FindCallOptions() {
    static const std::vector<platform::OptionSpec> options = {
        {"find", true}, {"match-case", false}, {"jobs", true}, {"timeout", true}};
    return options;
}

int CoreCount() {
    // The standard lets hardware_concurrency return 0 when the number is not known, hence the
    // floor of 1.
    return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

int RenderProcessesFor(const std::vector<std::string>& args, int cores) {
    for (const auto* options : {&RenderCallOptions(), &FindCallOptions()}) {
        const platform::ScannedCommandLine scanned = platform::ScanCommandLine(args, *options);
        if (!scanned.Ok() || scanned.help || scanned.version) continue;
        if (!scanned.Has("render") && !scanned.Has("find")) continue;
        // Each limit below can only lower this start value: with 8 cores, --jobs 6 and --pages
        // naming 3 pages it goes 8, 6, 3.
        int processes = std::max(1, cores);
        if (const std::optional<std::string> jobs = scanned.Value("jobs")) {
            const std::optional<int> number = platform::NumberInRange(*jobs, 1, INT_MAX);
            if (!number) return 0;
            processes = std::min(processes, *number);
        }
        if (const std::optional<std::string> pages = scanned.Value("pages")) {
            const std::optional<std::vector<int>> list = ParsePageList(*pages);
            if (!list) return 0;
            processes = std::min(processes, static_cast<int>(list->size()));
        }
        return processes;
    }
    return 0;
}

}  // namespace vellumor
