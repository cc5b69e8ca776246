#!/usr/bin/env bash
# The line reader against `wc -l` on the same 30 MB PostScript-like file:
#   bench/line_reader/run.sh BUILD_DIR
# prints Google Benchmark's in-process figures, then both programs timed side by side
# (hyperfine when installed, otherwise the median of repeated runs), the line reader's
# throughput in GB/s and its time as a multiple of `wc -l` (target: at least 1 GB/s, at most 4x).
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
bin=$build/bench/line_reader/line_reader_bench
[ -x "$bin" ] || { echo "missing $bin (configure with -DSUITE_BENCH=ON)" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
sample=$work/sample.ps
"$bin" --make-sample "$sample" >/dev/null
bytes=$(stat -c %s "$sample")
lines_wc=$(wc -l <"$sample")
lines_ours=$("$bin" --count "$sample")
echo "sample: $bytes bytes, $lines_wc lines (wc -l), $lines_ours lines (BufReadLine)"

SUITE_PS_SAMPLE=$sample "$bin" --benchmark_filter='BM_BufRead(Raw)?Line'

median_of_runs() {  # command... -> median wall time in seconds over 21 runs
    local times=() i start end
    for i in $(seq 21); do
        start=$(date +%s%N)
        "$@" >/dev/null
        end=$(date +%s%N)
        times+=($((end - start)))
    done
    printf '%s\n' "${times[@]}" | sort -n | sed -n 11p | awk '{ printf "%.6f", $1 / 1e9 }'
}

if command -v hyperfine >/dev/null; then
    hyperfine -N --warmup 5 --runs 30 --export-json "$work/times.json" \
        "$bin --count $sample" "wc -l $sample"
    read -r ours wc < <(python3 -c '
import json, sys
r = json.load(open(sys.argv[1]))["results"]
print(r[0]["median"], r[1]["median"])' "$work/times.json")
else
    "$bin" --count "$sample" >/dev/null; wc -l "$sample" >/dev/null  # warm the page cache
    ours=$(median_of_runs "$bin" --count "$sample")
    wc=$(median_of_runs wc -l "$sample")
fi
awk -v b="$bytes" -v o="$ours" -v w="$wc" 'BEGIN {
    printf "BufReadLine: %.1f ms median, %.2f GB/s (target >= 1)\n", o * 1e3, b / o / 1e9
    printf "wc -l:       %.1f ms median\n", w * 1e3
    printf "ratio to wc -l: %.2f (target <= 4)\n", o / w
}'
