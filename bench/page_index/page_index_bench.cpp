// Times the page index of one file: IndexFile (reading included) and IndexDocument on bytes
// already in memory, the median of RUNS runs each, in milliseconds:
//   page_index_bench FILE [RUNS]
// prints "pages <n> page-by-page <0|1> file <ms> memory <ms>".
#include "common/postscript/page_index.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

template <typename F>
double MedianMs(int runs, F&& f) {
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        f();
        times.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                .count());
    }
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: page_index_bench FILE [RUNS]\n");
        return 2;
    }
    const std::string file = argv[1];
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 11;
    std::ifstream in(file, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string bytes = s.str();
    common::postscript::DocumentIndex index;
    const double fromFile = MedianMs(runs, [&] { index = common::postscript::IndexFile(file); });
    const double fromMemory =
        MedianMs(runs, [&] { index = common::postscript::IndexDocument(bytes); });
    std::printf("pages %zu page-by-page %d file %.2f memory %.2f\n", index.pages.size(),
                index.pageByPage ? 1 : 0, fromFile, fromMemory);
    return 0;
}
