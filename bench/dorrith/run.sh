#!/usr/bin/env bash
# Dorrith on a large document (about 30 MB of enscript output), measured side by side:
#   the two-up job of the batch mode against psnup -2 (target: ratio <= 1.0),
#   the straight copy against cat (target: ratio <= 4.0),
#   the window path against the batch path (target: ratio <= 1.2).
# Usage: bench/dorrith/run.sh BUILD_DIR   (a build with -DSUITE_BENCH=ON)
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
exe="$build/dorrith/dorrith"
driver="$build/bench/dorrith/dorrith_window_bench"
need_built "$exe" "$driver"
need_tools enscript psnup hyperfine python3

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

hyperfine -N --warmup 3 --runs 15 --export-json times.json \
  -n dorrith-two-up "$exe --print --two-up --output $work/two-up.ps $work/big.ps" \
  -n psnup "psnup -q -pa4 -2 $work/big.ps $work/psnup.ps" \
  -n dorrith-straight "$exe --print --output $work/straight.ps $work/big.ps" \
  -n cat "sh -c 'cat $work/big.ps > $work/cat.ps'" >/dev/null

python3 - <<'PY'
import json
res = {r["command"]: r for r in json.load(open("times.json"))["results"]}
med = {k: v["median"] * 1000 for k, v in res.items()}
for k in ("dorrith-two-up", "psnup", "dorrith-straight", "cat"):
    print(f"  {k:17s} {med[k]:8.1f} ms (median)")
two_up = med["dorrith-two-up"] / med["psnup"]
straight = med["dorrith-straight"] / med["cat"]
print(f"two-up / psnup -2 = {two_up:.2f} (target <= 1.00)")
print(f"straight / cat    = {straight:.2f} (target <= 4.00)")
PY

QT_QPA_PLATFORM=offscreen "$driver" "$work/big.ps" "$work/window.ps" 15
