#!/usr/bin/env bash
# The page index of an 11,003-page enscript document (about 50 MB), median of 11 runs:
#   IndexDocument on the bytes in memory (target: well under 100 ms) and IndexFile with the
#   reading, each against `wc -l` on the same file (a plain count of its lines, as a process).
# Usage: bench/page_index/run.sh BUILD_DIR   (a build with -DSUITE_BENCH=ON)
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
driver="$build/bench/page_index/page_index_bench"
need_built "$driver"
need_tools enscript python3 wc

make_work page-index-bench
cd "$work"
python3 - <<'PY'
with open("big.txt", "w") as f:
    for i in range(11003 * 68):
        f.write("%07d The quick brown fox jumps over the lazy dog.\n" % i)
PY
enscript -q -M A4 -o big.ps big.txt
echo "document: $(du -m big.ps | cut -f1) MB, $(grep -c '^%%Page:' big.ps) page comments"

read -r _ pages _ pbp _ file _ memory < <("$driver" big.ps 11)
wc_ms=$(python3 - <<'PY'
import subprocess, time
times = []
for _ in range(11):
    start = time.perf_counter()
    subprocess.run(["wc", "-l", "big.ps"], stdout=subprocess.DEVNULL, check=False)
    times.append((time.perf_counter() - start) * 1000)
print("%.2f" % sorted(times)[5])
PY
)
awk -v p="$pages" -v b="$pbp" -v f="$file" -v m="$memory" -v g="$wc_ms" 'BEGIN {
    printf "pages indexed: %d, page by page: %s\n", p, b ? "yes" : "no"
    printf "IndexDocument (in memory): %.1f ms (target: well under 100 ms)\n", m
    printf "IndexFile (with reading):  %.1f ms\n", f
    printf "wc -l (a process):         %.1f ms\n", g
    printf "ratio IndexDocument / wc -l: %.2f, IndexFile / wc -l: %.2f\n", m / g, f / g
}'
