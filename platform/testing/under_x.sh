#!/bin/sh
# Runs a command under an X server of its own with a window manager, as a user's desktop
# has them: Xvfb on a display it picks itself (-displayfd), openbox, then the command with
# DISPLAY set and Qt on xcb. Exit status 77 (skipped) when Xvfb or openbox is missing.
#   under_x.sh COMMAND [ARGS...]
command -v Xvfb >/dev/null 2>&1 && command -v openbox >/dev/null 2>&1 || {
  echo "Xvfb or openbox missing: skipped"
  exit 77
}
work=$(mktemp -d "${TMPDIR:-/tmp}/under-x.XXXXXX") || exit 1
xvfb=
wm=
cleanup() {
  [ -n "$wm" ] && kill "$wm" 2>/dev/null && wait "$wm" 2>/dev/null
  [ -n "$xvfb" ] && kill "$xvfb" 2>/dev/null && wait "$xvfb" 2>/dev/null
  rm -rf "$work"
}
trap cleanup EXIT INT TERM
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >"$work/xvfb.log" 2>&1 &
xvfb=$!
i=0
while [ ! -s "$work/display" ]; do
  i=$((i + 1))
  if [ $i -gt 200 ] || ! kill -0 "$xvfb" 2>/dev/null; then
    echo "Xvfb did not start:"; cat "$work/xvfb.log"; exit 1
  fi
  sleep 0.05
done
DISPLAY=:$(head -n 1 "$work/display")
export DISPLAY
HOME="$work" openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm=$!
# The window manager owns the screen once it has set its check window on the root.
i=0
until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
  i=$((i + 1))
  if [ $i -gt 200 ]; then echo "openbox did not start:"; cat "$work/openbox.log"; exit 1; fi
  sleep 0.05
done
QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$work" "$@"
