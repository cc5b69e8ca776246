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
echo "running $program in the sample folder $work (kept between runs)"
case "$program" in
  vellumor) exec "$exe" viewer-sample.ps ;;
  collavo)
    # The sample sheet names its EPS files with full paths: those of the sample folder.
    if [ ! -e collavo-beispiel.kvd ]; then
      sed "s#@DIR@#$work#" collavo-beispiel.kvd.in > collavo-beispiel.kvd
    fi
    exec "$exe" collavo-beispiel.kvd ;;
  kestawel)
    # The launcher asks for a text file for the text printer, or for a PostScript file for
    # the viewer where the text printer has not been built.
    if [ -x "$top/$build/lettrun/lettrun" ]; then
      exec "$exe" "$top/$build/lettrun/lettrun" /Etxt "/PText-Datei:"
    else
      exec "$exe" "$top/$build/vellumor/vellumor" /Eps "/PPostScript-Datei:"
    fi ;;
  *) exec "$exe" ;;
esac
