#!/usr/bin/env bash
# The viewer against gs itself:
#  - the batch render of bash(1) through groff (87 pages) at 150 and 600 dpi, every page
#    copied out of the render processes and compressed, no PNG written, in parallel and with
#    --jobs 1, against one gs rendering to nothing;
#  - antialiasing: supersampling (--antialias) against the library's own text antialiasing;
#  - an 11,003-page enscript document, built here: the window (offscreen) timed from opening
#    the file to its first page on screen, against gs rendering page 1 alone (cut out by the
#    document's structure: prolog, setup and page 1); the last page on screen after End; the
#    window process's peak memory and page file; --pages 11003 of the batch against gs on
#    page 1 alone;
#  - a changed 100-page document read again while page 50 is shown, against gs on page 50 alone.
#  - searching it for a word: the window from opening the file, Ctrl+F and the word typed, to
#    the first hit painted; the batch's --find (every hit) against gs writing the document's
#    text with its text device, in parallel and with --jobs 1.
#   bench/vellumor/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../lib/checks.sh"
source "$here/../lib/bench.sh"
vellumor="$build/vellumor/vellumor"
window="$build/bench/vellumor/vellumor_window_bench"
cut="$build/bench/vellumor/vellumor_cut_pages"
need_built "$vellumor" "$window" "$cut"
need_tools gs enscript groff awk
make_work bench-vellumor
cores=$(nproc)
echo "machine: $cores cores, load $(cut -d' ' -f1-3 /proc/loadavg) (other builds may share it)"
gs_ppm() { gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw "$@"; }

# bash(1) through groff.
zcat /usr/share/man/man1/bash.1.gz | groff -man -Tps >"$work/bash.ps" 2>/dev/null
pages=$(grep -c '^%%Page:' "$work/bash.ps")
echo "document: bash(1) through groff, $pages pages"
# The batch's ratios lie close to their targets, and a pair's ratio on a shared machine spreads
# by a third either way: their medians are taken of 15 pairs at least.
batch_pairs=$((${BENCH_PAIRS:-7} > 15 ? ${BENCH_PAIRS:-7} : 15))
for setting in "150 1.1" "600 1.3"; do
  read -r dpi single <<<"$setting"
  BENCH_PAIRS=$batch_pairs bench_pair "batch at $dpi dpi, --jobs $cores" -- \
    "$vellumor" --render "$work/bash.ps" --resolution "$dpi" --no-png -- \
    gs_ppm -r"$dpi" -o /dev/null "$work/bash.ps"
  if [ "$cores" -ge 4 ]; then
    bench_target "batch at $dpi dpi in parallel / one gs" "$BENCH_RATIO" '<=' 0.5
  fi
  BENCH_PAIRS=$batch_pairs bench_pair "batch at $dpi dpi, --jobs 1" -- \
    "$vellumor" --render "$work/bash.ps" --resolution "$dpi" --no-png --jobs 1 -- \
    gs_ppm -r"$dpi" -o /dev/null "$work/bash.ps"
  bench_target "batch at $dpi dpi with --jobs 1 / one gs" "$BENCH_RATIO" '<=' "$single"
done

# Antialiasing at 75 dpi, one process each: the viewer's supersampling (four times the
# resolution, reduced by a box filter) against the library's alpha bits; and each against
# plain rendering.
bench_pair "antialiasing at 75 dpi: supersampling / the library's alpha bits" -- \
  "$vellumor" --render "$work/bash.ps" --antialias --no-png --jobs 1 -- \
  gs_ppm -r75 -dTextAlphaBits=4 -dGraphicsAlphaBits=4 -o /dev/null "$work/bash.ps"
supersampled=$BENCH_OURS alphabits=$BENCH_PEER
bench_pair "plain rendering at 75 dpi (for scale)" -- \
  "$vellumor" --render "$work/bash.ps" --no-png --jobs 1 -- \
  gs_ppm -r75 -o /dev/null "$work/bash.ps"
awk -v s="$supersampled" -v a="$alphabits" -v p="$BENCH_PEER" 'BEGIN {
  printf "antialiasing costs: supersampled %.2f s, alpha bits %.2f s, plain gs %.2f s\n", s, a, p }'
bench_target "supersampled antialiasing / the library's" \
  "$(awk -v s="$supersampled" -v a="$alphabits" 'BEGIN { print s / a }')" '<' 1

# A text document of PAGES pages: 66 lines a page of generated prose, through enscript.
make_doc() {
  awk -v pages="$1" 'BEGIN {
    split("render page raster stride device colour palette screen depth library callback " \
          "stream header width height memory window viewer document resolution", w, " ");
    srand(42);
    for (line = 0; line < pages * 66; line++) {
      text = "";
      for (k = 0; k < 9 + int(rand() * 4); k++) text = text w[1 + int(rand() * 20)] " ";
      print text
    }
  }' >"$work/text.txt"
  enscript -q -B -L 66 -c -p "$2" "$work/text.txt"  # 66 lines a page, none wrapped
}
make_doc 11003 "$work/long.ps"
pages=$(grep -c '^%%Page:' "$work/long.ps")
echo "document: $pages pages of text (enscript), $(($(stat -c %s "$work/long.ps") >> 20)) MB"
"$cut" "$work/long.ps" 1 >"$work/page1.ps"

# The first page on screen, in the window's process, against gs on page 1 alone; pair by pair.
lines=""
for i in 0 1 2 3 4 5 6 7; do
  ours=$("$window" "$work/long.ps" 75 2>/dev/null | sed -n 's/^first \([0-9.]*\) ms$/\1/p')
  [ -n "$ours" ] || { echo "the window bench failed" >&2; exit 1; }
  start=$EPOCHREALTIME
  gs_ppm -r75 -o /dev/null "$work/page1.ps"
  peer=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", (b - a) * 1000 }')
  [ "$i" -eq 0 ] || lines+="$ours $peer"$'\n'  # the first pair warms the caches
done
bench_pairs_report "first page on screen at 75 dpi / gs page 1 alone" ms <<<"$lines"
bench_target "first page on screen / gs page 1 alone" "$BENCH_RATIO" '<=' 1.2

# A changed 100-page document read again while page 50 is shown: from the moment the window
# reads it again until page 50 is back on screen, against gs on page 50 alone; and from the
# rename over it (the wait for a still file included), for scale.
make_doc 100 "$work/hundred-first.ps"
"$cut" "$work/hundred-first.ps" 50 >"$work/page50.ps"
lines="" renames=""
for i in 0 1 2 3 4 5 6 7; do
  cp "$work/hundred-first.ps" "$work/hundred.ps"
  sed 's/render/redraw/g' "$work/hundred-first.ps" >"$work/hundred-changed.ps"
  out=$("$window" "$work/hundred.ps" 75 --reload 50 "$work/hundred-changed.ps" 2>/dev/null)
  ours=$(sed -n 's/^reload \([0-9.]*\) ms$/\1/p' <<<"$out")
  [ -n "$ours" ] && grep -qx 'changed 1' <<<"$out" || { echo "the reload bench failed" >&2; exit 1; }
  start=$EPOCHREALTIME
  gs_ppm -r75 -o /dev/null "$work/page50.ps"
  peer=$(awk -v a="$start" -v b="$EPOCHREALTIME" 'BEGIN { printf "%.3f", (b - a) * 1000 }')
  [ "$i" -eq 0 ] || lines+="$ours $peer"$'\n'
  [ "$i" -eq 0 ] || renames+="$(sed -n 's/^after-rename \([0-9.]*\) ms$/\1/p' <<<"$out")"$'\n'
done
bench_pairs_report "reload of 100 pages back on page 50 / gs page 50 alone" ms <<<"$lines"
bench_target "reload back on page 50 / gs page 50 alone" "$BENCH_RATIO" '<=' 1.5
echo "page 50 on screen after the rename over the file: median $(sort -g <<<"$renames" | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }') ms (300 ms of them the wait for a still file)"

# The last page after End, the window's peak memory and its page file.
lasts="" peaks="" files=""
for i in 1 2 3 4 5 6 7; do
  out=$("$window" "$work/long.ps" 75 --end 2>/dev/null)
  lasts+="$(sed -n 's/^last \([0-9.]*\) ms$/\1/p' <<<"$out")"$'\n'
  peaks+="$(sed -n 's/^peak \([0-9.]*\) MB$/\1/p' <<<"$out")"$'\n'
  files+="$(sed -n 's/^pagefile \([0-9]*\)$/\1/p' <<<"$out")"$'\n'
done
median() { sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
last=$(median <<<"$lasts") peak=$(sort -g <<<"$peaks" | tail -n 1) file=$(sort -g <<<"$files" | tail -n 1)
echo "last page on screen after End: median $last ms of 7; window peak memory at most $peak MB; page file $file bytes"
bench_target "last page on screen after End (ms)" "$last" '<=' 1000
bench_target "window process peak memory at 75 dpi (MB)" "$peak" '<=' 150
bench_target "page file of the window (bytes, nothing on disk)" "$file" '<=' 0

# The batch's --pages 11003 against gs on page 1 alone.
bench_pair "--pages $pages of the $pages-page document / gs page 1 alone" -- \
  "$vellumor" --render "$work/long.ps" --pages "$pages" --no-png -- \
  gs_ppm -r75 -o /dev/null "$work/page1.ps"
bench_target "--pages $pages / gs page 1 alone" "$BENCH_RATIO" '<=' 2

# Searching the document for a word: the first hit in the window, and all hits by the batch.
hits=""
for i in 1 2 3 4 5 6 7; do
  hit=$("$window" "$work/long.ps" 75 --find stride 2>/dev/null | sed -n 's/^find \([0-9.]*\) ms$/\1/p')
  [ -n "$hit" ] || { echo "the window bench's search failed" >&2; exit 1; }
  hits+="$hit"$'\n'
done
hit=$(median <<<"$hits")
echo "first hit painted, from opening the file: median $hit ms of 7"
bench_target "first hit on screen (ms)" "$hit" '<=' 2000
gs_text() { gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=txtwrite "$@"; }
bench_pair "--find, --jobs $cores / gs text device" -- \
  "$vellumor" --find stride "$work/long.ps" -- \
  gs_text -o /dev/null "$work/long.ps"
if [ "$cores" -ge 4 ]; then
  bench_target "--find in parallel / one gs text device" "$BENCH_RATIO" '<=' 0.5
fi
bench_pair "--find, --jobs 1 / gs text device" -- \
  "$vellumor" --find stride --jobs 1 "$work/long.ps" -- \
  gs_text -o /dev/null "$work/long.ps"
# The target holds for one of the two: several processes at half of gs's time, or where
# there are not enough cores for them, one process at 1.5 times.
if [ "$cores" -lt 4 ]; then
  bench_target "--find with --jobs 1 / one gs text device" "$BENCH_RATIO" '<=' 1.5
fi

bench_finish
