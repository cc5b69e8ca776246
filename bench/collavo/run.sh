#!/usr/bin/env bash
# Collavo on a sheet that embeds a large EPS file (about 30 MB), measured pair by pair
# against cat of that file (target: ratio <= 4.0); then the window's sheet view (see the end).
# Usage: bench/collavo/run.sh BUILD_DIR   (a build with -DSUITE_BENCH=ON)
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
source "$(dirname "$0")/../lib/checks.sh"
source "$(dirname "$0")/../lib/bench.sh"
exe="$build/collavo/collavo"
need_built "$exe"
need_tools python3

make_work collavo-bench
cd "$work"

# A large EPS file, always the same: a plot of many short paths, comment lines among them,
# and a block of binary image data, with LF, CR LF and CR line ends.
python3 - <<'PY'
import random
random.seed(11)
with open("big.eps", "wb") as f:
    f.write(b"%!PS-Adobe-3.0 EPSF-3.0\r\n%%BoundingBox: 0 0 500 500\r\n%%EndComments\r\n")
    n = 0
    ends = [b"\n", b"\r\n", b"\r"]
    while n < 30_000_000:
        if random.random() < 0.02:
            line = b"%%Page-ish comment " + str(n).encode()
        else:
            pts = " ".join(f"{random.uniform(0, 500):.2f} {random.uniform(0, 500):.2f}"
                           for _ in range(4))
            line = f"newpath {pts} moveto lineto lineto lineto stroke".encode()
        line += random.choice(ends)
        f.write(line)
        n += len(line)
    f.write(b"/picstr 256 string def 16 16 8 [16 0 0 16 0 0] {currentfile picstr readstring pop} image\n")
    f.write(bytes(range(256)))
    f.write(b"\n%%EOF\n")
PY
printf '[Global]\nCount=1\n[Frame01]\nName=%s\nBBox=1\nXOrigin=2.0\nYOrigin=3.0\n' \
  "$work/big.eps" >sheet.kvd
echo "EPS file: $(du -m big.eps | cut -f1) MB"

export HOME="$work"  # the settings of the run: none
bench_pair "sheet job against cat of its EPS file" \
  -- "$exe" --print "$work/sheet.kvd" --output "$work/job.ps" \
  -- bash -c 'cat "$1" >"$2"' cat "$work/big.eps" "$work/cat.ps"
bench_target "collavo sheet job / cat" "$BENCH_RATIO" '<=' 4.0

# The window's sheet view offscreen: full paints of 500 boxes at 1280 x 1024 pixels (target
# <= 16 ms each) and one step of the outline that follows the mouse (target <= 2 ms).
view="$build/bench/collavo/collavo_view_bench"
need_built "$view"
reps=$(( ${BENCH_PAIRS:-7} > 7 ? ${BENCH_PAIRS:-7} : 7 ))
QT_QPA_PLATFORM=offscreen "$view" --benchmark_repetitions="$reps" \
  --benchmark_report_aggregates_only=true --benchmark_format=json >view.json
python3 - <<'PY' >view.txt
import json
runs = {b["run_name"]: b for b in json.load(open("view.json"))["benchmarks"]
        if b.get("aggregate_name") == "median"}
for name in ("BM_PaintFitted", "BM_PaintZoomDiv1", "BM_OutlineStep"):
    print(name, runs[name]["real_time"])
PY
echo "sheet view (medians of $reps repetitions, load $(cut -d' ' -f1-3 /proc/loadavg)):"
while read -r name ms; do
  case $name in
    BM_PaintFitted) bench_target "full paint, fitted zoom (ms)" "$ms" '<=' 16 ;;
    BM_PaintZoomDiv1) bench_target "full paint, ZoomDiv 1 (ms)" "$ms" '<=' 16 ;;
    BM_OutlineStep) bench_target "outline step (ms)" "$ms" '<=' 2 ;;
  esac
done <view.txt

# Saving and loading a sheet of 10,000 boxes (target: well under a second; <= 250 ms each).
sheets="$build/bench/collavo/collavo_sheet_file_bench"
need_built "$sheets"
"$sheets" --benchmark_repetitions="$reps" --benchmark_report_aggregates_only=true \
  --benchmark_format=json >sheets.json
python3 - <<'PY' >sheets.txt
import json
runs = {b["run_name"]: b for b in json.load(open("sheets.json"))["benchmarks"]
        if b.get("aggregate_name") == "median"}
for name in ("BM_SaveSheet", "BM_LoadSheet"):
    print(name, runs[name]["real_time"])
PY
echo "sheet file of 10,000 boxes (medians of $reps repetitions):"
while read -r name ms; do
  case $name in
    BM_SaveSheet) bench_target "save (ms)" "$ms" '<=' 250 ;;
    BM_LoadSheet) bench_target "load (ms)" "$ms" '<=' 250 ;;
  esac
done <sheets.txt
bench_finish
