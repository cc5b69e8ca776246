#!/usr/bin/env bash
# Starts a program of the suite in the sample folder <build>/sample-run: a copy of samples/
# made on the first run and kept, so that settings and output last from one run to the
# next and the checkout stays clean. Without a display it says so and starts nothing.
set -euo pipefail
build=$1
program=$2
top=$(cd "$(dirname "$0")/.." && pwd)
case "$build" in
  /*) ;;
  *) build="$top/$build" ;;
esac
exe="$build/$program/$program"
if [ ! -x "$exe" ]; then
  echo "no program '$program' has been built (looked for $exe)" >&2
  exit 2
fi
work="${SUITE_SAMPLE_DIR:-$build/sample-run}"  # the tests run it on a folder of their own
mkdir -p "$work"
cp -r -n "$top/samples/." "$work/"  # new samples join; what a run changed stays
# Every program's settings and output stay in the sample folder, not in the user's: the
# documents folder (where Lettrun and Collavo keep their settings and Lettrun its PDFs) is
# the sample folder itself, and the configuration folder (the viewer's settings, the ports,
# Qt's own) lies inside it. Both are the desktop's standard places (user-dirs.dirs).
export XDG_CONFIG_HOME="$work/.config"
mkdir -p "$XDG_CONFIG_HOME"
printf 'XDG_DOCUMENTS_DIR="%s"\n' "$work" >"$XDG_CONFIG_HOME/user-dirs.dirs"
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
if [ -f "$build/$program/sample-args.txt" ]; then
  while IFS= read -r arg || [ -n "$arg" ]; do
    [ -n "$arg" ] && args+=("${arg//@BUILD@/$build}")
  done <"$build/$program/sample-args.txt"
fi
echo "running $program in the sample folder $work (kept between runs)"
exec "$exe" "${args[@]}"
