#!/usr/bin/env bash
# Starts a program of the suite in the sample folder <build>/sample-run: a copy of samples/
# made on the first run and kept, so that settings and output last from one run to the
# next and the checkout stays clean. Without a display it says so and starts nothing.
set -euo pipefail
build=$1
program=$2
top=$(cd "$(dirname "$0")/.." && pwd)
exe="$top/$build/$program/$program"
if [ ! -x "$exe" ]; then
  echo "no program '$program' has been built (looked for $exe)" >&2
  exit 2
fi
work="$top/$build/sample-run"
mkdir -p "$work"
cp -r -n "$top/samples/." "$work/"  # new samples join; what a run changed stays
# Qt's plugins for a screen abort without one; others (offscreen, vnc) need none.
if [ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] &&
  [[ -z "${QT_QPA_PLATFORM:-}" || "${QT_QPA_PLATFORM}" == xcb* || "${QT_QPA_PLATFORM}" == wayland* ]]; then
  echo "make run needs a display (DISPLAY or WAYLAND_DISPLAY is not set); sample folder: $work"
  exit 0
fi
cd "$work"
# A sample file NAME.in becomes NAME once, with @DIR@ as the sample folder (a sheet that names
# its EPS files with full paths).
for template in *.in; do
  [ -e "$template" ] && [ ! -e "${template%.in}" ] && sed "s#@DIR@#$work#" "$template" >"${template%.in}"
done
# The arguments the program's suite_program(... SAMPLE_ARGS) gave, one a line.
args=()
if [ -f "$top/$build/$program/sample-args.txt" ]; then
  while IFS= read -r arg || [ -n "$arg" ]; do
    [ -n "$arg" ] && args+=("${arg//@BUILD@/$top/$build}")
  done <"$top/$build/$program/sample-args.txt"
fi
echo "running $program in the sample folder $work (kept between runs)"
exec "$exe" "${args[@]}"
