// The line readers over a 30 MB PostScript-like file: Google Benchmark figures (bytes per
// second), plus two plain modes that run.sh times against `wc -l`:
//   line_reader_bench --make-sample FILE    writes the sample file
//   line_reader_bench --count FILE          reads FILE line by line once, prints the lines
#include "common/core/buf_file.h"
#include "ps_sample.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

constexpr long long kSampleBytes = 30LL * 1024 * 1024;

std::string g_sample;

long long CountLines(const std::string& file, long long* bytes = nullptr, bool raw = false) {
    common::TBufFile f;
    if (!common::BufOpenRead(f, file)) {
        std::fprintf(stderr, "cannot open %s\n", file.c_str());
        std::exit(1);
    }
    std::string line;
    long long lines = 0, chars = 0;
    while (!common::BufEof(f)) {
        if (raw)
            common::BufReadRawLine(f, line);
        else
            common::BufReadLine(f, line);
        chars += static_cast<long long>(line.size());
        ++lines;
    }
    if (bytes) *bytes = common::BufPos(f);
    common::BufClose(f);
    benchmark::DoNotOptimize(chars);
    return lines;
}

void BM_BufReadLine(benchmark::State& state) {
    long long bytes = 0, lines = 0;
    for (auto _ : state) lines = CountLines(g_sample, &bytes);
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BufReadLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The byte-exact reader that the PostScript printer copies documents with.
void BM_BufReadRawLine(benchmark::State& state) {
    long long bytes = 0, lines = 0;
    for (auto _ : state) lines = CountLines(g_sample, &bytes, true);
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
    state.counters["lines"] = static_cast<double>(lines);
}
BENCHMARK(BM_BufReadRawLine)->Unit(benchmark::kMillisecond)->MinTime(2.0);

void BM_BufReadChar(benchmark::State& state) {
    long long bytes = 0;
    for (auto _ : state) {
        common::TBufFile f;
        common::BufOpenRead(f, g_sample);
        unsigned sum = 0;
        while (!common::BufEof(f)) sum += common::BufReadChar(f);
        benchmark::DoNotOptimize(sum);
        bytes = common::BufPos(f);
        common::BufClose(f);
    }
    state.SetBytesProcessed(static_cast<int64_t>(bytes) * state.iterations());
}
BENCHMARK(BM_BufReadChar)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "--make-sample") == 0) {
        std::printf("%lld lines\n", bench::WritePostScriptSample(argv[2], kSampleBytes));
        return 0;
    }
    if (argc == 3 && std::strcmp(argv[1], "--count") == 0) {
        std::printf("%lld\n", CountLines(argv[2]));
        return 0;
    }
    // Otherwise: Google Benchmark, over the file named by SUITE_PS_SAMPLE or a fresh one.
    const char* given = std::getenv("SUITE_PS_SAMPLE");
    std::string made;
    if (given) {
        g_sample = given;
    } else {
        made = (std::filesystem::temp_directory_path() / "suite-line-reader-sample.ps").string();
        bench::WritePostScriptSample(made, kSampleBytes);
        g_sample = made;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (!made.empty()) std::filesystem::remove(made);
    return 0;
}
