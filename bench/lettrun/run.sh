#!/usr/bin/env bash
# Lettrun's batch print of a 400,000-line text (about 6,000 pages) through its "PDF" printer,
# measured pair by pair against the pipeline enscript -p - FILE | ps2pdf - OUT.pdf on the same
# file (target: ratio <= 0.50), and its peak memory on that text and on a quarter of it
# (target: the long text needs no more than 1.5 times the memory of the short one); and the
# breaking of one line of 1 MiB without blanks against one with blanks (target: ratio <= 1.20,
# breaking takes time linear in the line's length either way).
#   bench/lettrun/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
source "$(dirname "$0")/../lib/bench.sh"
exe="$build/lettrun/lettrun"
need_built "$exe"
need_tools enscript ps2pdf pdfinfo python3
make_work bench-lettrun
mkdir -p "$work/home" "$work/pdf"
export HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" QT_QPA_PLATFORM=offscreen

python3 - "$work" <<'PY'
import random, sys
random.seed(11)
words = ("text page line printer margin head number tab width font paper feed folder "
         "letter report ledger column entry note list draft copy").split()
def write(name, lines):
    with open(f"{sys.argv[1]}/{name}", "w") as f:
        for i in range(lines):
            f.write(" ".join(random.choice(words) for _ in range(random.randint(4, 12))) + "\n")
write("big.txt", 400_000)
write("quarter.txt", 100_000)
PY
echo "document: 400000 lines, $(du -m "$work/big.txt" | cut -f1) MB"

bench_pair "print through PDF against enscript | ps2pdf" \
  -- "$exe" --print --pdf-dir "$work/pdf" --orientation 0 --layout 1 "$work/big.txt" \
  -- bash -o pipefail -c 'enscript -q -p - "$1" | ps2pdf - "$2"' peer "$work/big.txt" "$work/peer.pdf"
echo "pages: lettrun $(pdfinfo "$work/pdf/big.txt.pdf" | awk '/^Pages:/ { print $2 }')," \
  "peer $(pdfinfo "$work/peer.pdf" | awk '/^Pages:/ { print $2 }')"
bench_target "lettrun / enscript | ps2pdf" "$BENCH_RATIO" '<=' 0.5

# Peak memory (maximum resident set) of one batch run on each text.
peak() {
  python3 - "$@" <<'PY'
import resource, subprocess, sys
subprocess.run(sys.argv[1:], check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
print(resource.getrusage(resource.RUSAGE_CHILDREN).ru_maxrss)
PY
}
big=$(peak "$exe" --print --pdf-dir "$work/pdf" --orientation 0 --layout 1 "$work/big.txt")
quarter=$(peak "$exe" --print --pdf-dir "$work/pdf" --orientation 0 --layout 1 "$work/quarter.txt")
awk -v b="$big" -v q="$quarter" 'BEGIN {
  printf "peak memory: %.1f MB for 400000 lines, %.1f MB for 100000 lines\n", b / 1024, q / 1024 }'
bench_target "peak memory, 400000 / 100000 lines" "$(awk -v b="$big" -v q="$quarter" 'BEGIN { print b / q }')" '<=' 1.5

# One line of 1 MiB: without blanks (cut where the page ends) against the same length of
# words with blanks; and that line against the same words as lines of 100 bytes (what
# breaking costs beyond printing, for the record).
python3 - "$work" <<'PY'
import sys
size = 1 << 20
open(f"{sys.argv[1]}/noblank.txt", "w").write("x" * size + "\n")
words = ("text page line printer margin head number " * (size // 40 + 1))[:size]
open(f"{sys.argv[1]}/blank.txt", "w").write(words + "\n")
open(f"{sys.argv[1]}/lines.txt", "w").write(
    "\n".join(words[i:i + 100] for i in range(0, size, 100)) + "\n")
PY
long=("$exe" --print --pdf-dir "$work/pdf" --orientation 0 --charset 2)
bench_pair "one 1 MiB line, without blanks against with blanks" \
  -- "${long[@]}" "$work/noblank.txt" -- "${long[@]}" "$work/blank.txt"
bench_target "1 MiB line without / with blanks" "$BENCH_RATIO" '<=' 1.2
bench_pair "1 MiB as one line against as lines of 100 bytes" \
  -- "${long[@]}" "$work/blank.txt" -- "${long[@]}" "$work/lines.txt"
bench_finish
