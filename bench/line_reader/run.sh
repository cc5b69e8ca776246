#!/usr/bin/env bash
# The line reader against `wc -l` on the same 30 MB PostScript-like file:
#   bench/line_reader/run.sh BUILD_DIR
# prints Google Benchmark's in-process figures, then both programs timed pair by pair, the line
# reader's throughput in GB/s and its time as a multiple of `wc -l` (target: at least 1 GB/s,
# at most 4x).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
source "$(dirname "$0")/../lib/bench.sh"
bin=$build/bench/line_reader/line_reader_bench
need_built "$bin"
make_work bench-line-reader
sample=$work/sample.ps
"$bin" --make-sample "$sample" >/dev/null
bytes=$(stat -c %s "$sample")
lines_wc=$(wc -l <"$sample")
lines_ours=$("$bin" --count "$sample")
echo "sample: $bytes bytes, $lines_wc lines (wc -l), $lines_ours lines (BufReadLine)"

SUITE_PS_SAMPLE=$sample "$bin" --benchmark_filter='BM_BufRead(Raw)?Line'

# A run of either takes some milliseconds: more pairs than the default.
BENCH_PAIRS=${BENCH_PAIRS:-21} bench_pair "BufReadLine --count against wc -l" -- "$bin" --count "$sample" -- wc -l "$sample"
awk -v b="$bytes" -v o="$BENCH_OURS" 'BEGIN { printf "BufReadLine: %.2f GB/s\n", b / o / 1e9 }'
bench_target "BufReadLine throughput (GB/s)" "$(awk -v b="$bytes" -v o="$BENCH_OURS" 'BEGIN { print b / o / 1e9 }')" '>=' 1
bench_target "BufReadLine / wc -l" "$BENCH_RATIO" '<=' 4
bench_finish
