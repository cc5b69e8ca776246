# What a benchmark script checks and sets up before it measures (source it):
#   need_built FILE...  each FILE an executable of the build (-DSUITE_BENCH=ON); else exit 2
#   need_tools TOOL...  each TOOL on the PATH; else exit 2
#   make_work NAME      sets $work to a fresh folder NAME.XXXXXX, removed when the script ends
need_built() {
  local f
  for f in "$@"; do
    [ -x "$f" ] || { echo "missing $f (build with -DSUITE_BENCH=ON)" >&2; exit 2; }
  done
}

need_tools() {
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "missing $tool" >&2; exit 2; }
  done
}

make_work() {
  work=$(mktemp -d "${TMPDIR:-/tmp}/$1.XXXXXX")
  trap 'rm -rf "$work"' EXIT
}
