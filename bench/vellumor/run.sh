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
if command -v hyperfine >/dev/null; then
  hyperfine --warmup 2 --runs 10 --style basic --export-json "$work/times.json" \
    --command-name vellumor "$ours >/dev/null" --command-name gs "$theirs" >/dev/null
  read -r t_ours t_theirs < <(python3 -c '
import json, sys
r = {x["command"]: x["median"] for x in json.load(open(sys.argv[1]))["results"]}
print(r["vellumor"], r["gs"])' "$work/times.json")
else
  median() {  # median wall time of 7 runs of "$@"
    for _ in 1 2 3 4 5 6 7; do
      /usr/bin/time -f %e "$@" >/dev/null 2>>"$work/t" || true
    done
    sort -n "$work/t" | sed -n 4p; rm -f "$work/t"
  }
  t_ours=$(median $ours)
  t_theirs=$(median $theirs)
fi
awk -v a="$t_ours" -v b="$t_theirs" 'BEGIN {
  printf "render time (median): vellumor %.3f s, gs ppmraw %.3f s, ratio %.2f (target <= 1.5)\n", a, b, a / b }'

# Memory of the held pages.
line=$("$held" "$work/doc.ps" 150)
echo "held pages: $line"
ratio=$(sed -n 's/.*held\/raw \([0-9.]*\).*/\1/p' <<<"$line")
awk -v r="$ratio" 'BEGIN { printf "held/raw %.4f (target <= 0.10)\n", r }'
