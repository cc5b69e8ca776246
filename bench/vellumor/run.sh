#!/usr/bin/env bash
# Times the viewer's batch render of a ~90-page text document at 150 dpi (every page copied
# and compressed, no PNG written) against gs rendering the same pages to nothing, and prints
# the memory the held pages take against their raw size.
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

# A text document of about 90 pages: 66 lines a page of generated prose.
awk 'BEGIN {
  split("render page raster stride device colour palette screen depth library callback " \
        "stream header width height memory window viewer document resolution", w, " ");
  srand(42);
  for (line = 0; line < 90 * 66; line++) {
    text = "";
    for (k = 0; k < 9 + int(rand() * 4); k++) text = text w[1 + int(rand() * 20)] " ";
    print text
  }
}' > "$work/text.txt"
enscript -q -B -p "$work/doc.ps" "$work/text.txt"
pages=$(grep -c '^%%Page:' "$work/doc.ps")
echo "document: $pages pages of text (enscript), 150 dpi"

ours="$vellumor --render $work/doc.ps --resolution 150 --no-png"
theirs="gs -q -dSAFER -dBATCH -dNOPAUSE -sDEVICE=ppmraw -r150 -o /dev/null $work/doc.ps"
# Taken in turn, pair by pair: the machine's speed drifts too much between two series.
source "$(dirname "$0")/../lib/paired.sh"
read -r t_ours t_theirs ratio < <(paired_ratio 15 "$ours" "$theirs")
awk -v a="$t_ours" -v b="$t_theirs" -v r="$ratio" 'BEGIN {
  printf "render time (medians of 15 pairs): vellumor %.3f s, gs ppmraw %.3f s, ratio %.2f (target <= 1.5)\n", a, b, r }'

# Memory of the held pages.
line=$("$held" "$work/doc.ps" 150)
echo "held pages: $line"
ratio=$(sed -n 's/.*held\/raw \([0-9.]*\).*/\1/p' <<<"$line")
awk -v r="$ratio" 'BEGIN { printf "held/raw %.4f (target <= 0.10)\n", r }'
