#!/usr/bin/env bash
# Dorrith on a large document (about 30 MB of enscript output), measured pair by pair:
#   the two-up job of the batch mode against psnup -2 (target: ratio <= 1.0),
#   the straight copy against cat (target: ratio <= 4.0),
#   the window path against the batch path (target: ratio <= 1.2).
# Usage: bench/dorrith/run.sh BUILD_DIR   (a build with -DSUITE_BENCH=ON)
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
source "$(dirname "$0")/../lib/bench.sh"
exe="$build/dorrith/dorrith"
driver="$build/bench/dorrith/dorrith_window_bench"
need_built "$exe" "$driver"
need_tools enscript psnup python3
pairs=$(( ${BENCH_PAIRS:-7} > 7 ? ${BENCH_PAIRS:-7} : 7 ))

make_work dorrith-bench
cd "$work"

# A large plain text, always the same, and its PostScript of several thousand pages.
python3 - <<'PY'
import random
random.seed(7)
words = ("harbour ledger clerk ship cargo quay pilot tide storm fleet winter basin mark "
         "page book entry copy owner merchant weigh night watch dues spring").split()
with open("big.txt", "w") as f:
    n = 0
    while n < 24_000_000:
        line = " ".join(random.choice(words) for _ in range(11))
        f.write(line + "\n")
        n += len(line) + 1
PY
enscript -q -M A4 -o big.ps big.txt
echo "document: $(du -m big.ps | cut -f1) MB, $(grep -c '^%%Page:' big.ps) pages"

bench_pair "two-up job against psnup -2" \
  -- "$exe" --print --two-up --output "$work/two-up.ps" "$work/big.ps" \
  -- psnup -q -pa4 -2 "$work/big.ps" "$work/psnup.ps"
bench_target "two-up / psnup -2" "$BENCH_RATIO" '<=' 1.0
bench_pair "straight copy against cat" \
  -- "$exe" --print --output "$work/straight.ps" "$work/big.ps" \
  -- bash -c 'cat "$1" >"$2"' cat "$work/big.ps" "$work/cat.ps"
bench_target "straight / cat" "$BENCH_RATIO" '<=' 4.0

# The window path against the batch path, pair by pair in one process.
QT_QPA_PLATFORM=offscreen "$driver" "$work/big.ps" "$work/window.ps" "$pairs" >window.txt
bench_pairs_report "window path against batch path" ms <window.txt
bench_target "window / batch" "$BENCH_RATIO" '<=' 1.2
bench_finish
