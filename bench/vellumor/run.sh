#!/usr/bin/env bash
# The viewer against gs itself, on text documents made by enscript:
#  - the whole render of an ~88-page document at 150 and at 600 dpi (every page copied out of
#    the render process and compressed, no PNG written) against gs rendering to nothing;
#  - the time from opening the document to its first page shown against gs rendering page 1;
#  - the peak resident memory of the viewer's process (the component, 32-bit pages, the
#    default page budget) for a 5,000-page document at 150 dpi.
#   bench/vellumor/run.sh BUILD_DIR
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
vellumor="$build/vellumor/vellumor"
held="$build/bench/vellumor/vellumor_held_pages"
for tool in "$vellumor" "$held"; do
  [ -x "$tool" ] || { echo "not built: $tool" >&2; exit 2; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-vellumor.XXXXXX")
trap 'rm -rf "$work"' EXIT

# A text document of PAGES pages: 66 lines a page of generated prose.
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
  }' > "$work/text.txt"
  enscript -q -B -p "$2" "$work/text.txt"
}
make_doc 88 "$work/doc.ps"
pages=$(grep -c '^%%Page:' "$work/doc.ps")
echo "document: $pages pages of text (enscript)"

# Taken in turn, pair by pair: the machine's speed drifts too much between two series.
source "$(dirname "$0")/../lib/paired.sh"
for setting in "150 11 1.1" "600 3 1.3"; do
  read -r dpi runs target <<<"$setting"
  ours="$vellumor --render $work/doc.ps --resolution $dpi --no-png"
  theirs="gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r$dpi -o /dev/null $work/doc.ps"
  read -r t_ours t_theirs ratio < <(paired_ratio "$runs" "$ours" "$theirs")
  awk -v d="$dpi" -v n="$runs" -v a="$t_ours" -v b="$t_theirs" -v r="$ratio" -v t="$target" 'BEGIN {
    printf "render at %d dpi (medians of %d pairs): vellumor %.3f s, gs ppmraw %.3f s, ratio %.2f (target <= %s)\n", d, n, a, b, r, t }'
done

# The first page: the component's whole start (render process, interpreter, page 1 copied
# over and expanded for the view) against gs rendering page 1 alone.
first() {
  local i best=""
  for i in 1 2 3 4 5 6 7; do
    local t
    t=$("$held" "$work/doc.ps" 75 --first-page | sed -n 's/first page \([0-9.]*\) ms/\1/p')
    best+="$t"$'\n'
  done
  printf '%s' "$best" | sort -g | sed -n 4p
}
gs_first() {
  local i all=""
  for i in 1 2 3 4 5 6 7; do
    local start end
    start=$(date +%s%N)
    gs -q -dSAFER -dBATCH -dNOPAUSE -dFirstPage=1 -dLastPage=1 -sDEVICE=ppmraw -r75 -o /dev/null "$work/doc.ps"
    end=$(date +%s%N)
    all+="$(( (end - start) / 1000 ))"$'\n'
  done
  printf '%s' "$all" | sort -g | sed -n 4p | awk '{ printf "%.1f", $1 / 1000 }'
}
t_first=$(first)
t_gs_first=$(gs_first)
awk -v a="$t_first" -v b="$t_gs_first" 'BEGIN {
  printf "first page at 75 dpi (medians of 7): vellumor %.1f ms, gs page 1 alone %.1f ms, ratio %.2f (target <= 1.2)\n", a, b, a / b }'

# Memory of the held pages, and of the whole process on a long document.
line=$("$held" "$work/doc.ps" 150)
echo "held pages at 150 dpi: $line"
ratio=$(sed -n 's/.*held\/raw \([0-9.]*\).*/\1/p' <<<"$line")
awk -v r="$ratio" 'BEGIN { printf "held/raw %.4f (target <= 0.10)\n", r }'
make_doc 5000 "$work/long.ps"
line=$("$held" "$work/long.ps" 150)
echo "5,000 pages at 150 dpi: $line"
peak=$(sed -n 's/.*peak resident \([0-9.]*\) MB.*/\1/p' <<<"$line")
awk -v p="$peak" 'BEGIN { printf "peak resident memory %.0f MB (target <= 500 MB)\n", p }'
