#!/usr/bin/env bash
# Starts a program of the suite in a fresh copy of samples/, so that the sample settings
# and files are used and the checkout stays clean.
set -euo pipefail
build=$1
program=$2
top=$(cd "$(dirname "$0")/.." && pwd)
exe="$top/$build/$program/$program"
if [ ! -x "$exe" ]; then
  echo "no program '$program' has been built (looked for $exe)" >&2
  exit 2
fi
work=$(mktemp -d "${TMPDIR:-/tmp}/suite-$program.XXXXXX")
cp -r "$top/samples/." "$work/"
cd "$work"
echo "running $program in $work"
case "$program" in
  vellumor) exec "$exe" viewer-sample.ps ;;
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
