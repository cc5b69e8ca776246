#!/usr/bin/env bash
# Lettrun's batch print of a 400,000-line text (about 6,000 pages) through its "PDF" printer,
# measured side by side with the pipeline enscript -p - FILE | ps2pdf - OUT.pdf on the same
# file (target: ratio <= 0.50), and its peak memory on that text and on a quarter of it
# (target: the long text needs no more than 1.5 times the memory of the short one).
#   bench/lettrun/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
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

ours="$exe --print --pdf-dir $work/pdf --orientation 0 --layout 1 $work/big.txt"
peer="enscript -q -p - $work/big.txt | ps2pdf - $work/peer.pdf"
source "$(dirname "$0")/../lib/paired.sh"
read -r t_ours t_peer ratio < <(paired_ratio 3 "$ours" "$peer")
echo "pages: lettrun $(pdfinfo "$work/pdf/big.txt.pdf" | awk '/^Pages:/ { print $2 }')," \
  "peer $(pdfinfo "$work/peer.pdf" | awk '/^Pages:/ { print $2 }')"
awk -v a="$t_ours" -v b="$t_peer" -v r="$ratio" 'BEGIN {
  printf "print time (medians of 3 pairs): lettrun %.2f s, enscript | ps2pdf %.2f s, ratio %.2f (target <= 0.50)\n", a, b, r }'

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
  printf "peak memory: %.1f MB for 400000 lines, %.1f MB for 100000 lines, ratio %.2f (target <= 1.50)\n", b / 1024, q / 1024, b / q }'

# Breaking one line of 1 MiB: without blanks (cut where the page ends) against the same
# length of words with blanks (target: ratio <= 1.20, breaking linear in the line's length),
# and the line with blanks against the same text as 1 MiB of short lines (how much breaking
# costs beyond printing).
python3 - "$work" <<'PY'
import sys
size = 1 << 20
open(f"{sys.argv[1]}/noblank.txt", "w").write("x" * size + "\n")
words = ("text page line printer margin head number " * (size // 40 + 1))[:size]
open(f"{sys.argv[1]}/blank.txt", "w").write(words + "\n")
open(f"{sys.argv[1]}/lines.txt", "w").write("\n".join(words[i:i + 100] for i in range(0, size, 100)) + "\n")
PY
long() { echo "$exe --print --pdf-dir $work/pdf --orientation 0 --charset 2 $work/$1.txt"; }
read -r t_none t_blank ratio < <(paired_ratio 3 "$(long noblank)" "$(long blank)")
awk -v a="$t_none" -v b="$t_blank" -v r="$ratio" 'BEGIN {
  printf "one 1 MiB line: without blanks %.2f s, with blanks %.2f s, ratio %.2f (target <= 1.20)\n", a, b, r }'
read -r t_blank t_lines ratio < <(paired_ratio 3 "$(long blank)" "$(long lines)")
awk -v a="$t_blank" -v b="$t_lines" -v r="$ratio" 'BEGIN {
  printf "1 MiB as one line %.2f s, as lines of 100 bytes %.2f s, ratio %.2f\n", a, b, r }'
