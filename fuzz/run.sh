#!/usr/bin/env bash
# Runs every fuzzer of BUILD_DIR for SECONDS each (corpora kept in BUILD_DIR/fuzz/corpus,
# a crashing input is left in BUILD_DIR/fuzz as crash-*):
#   fuzz/run.sh BUILD_DIR SECONDS
set -uo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR SECONDS}" && pwd)
seconds=${2:-30}
status=0
for fuzzer in fuzz_line_reader fuzz_profile_file fuzz_eps_header fuzz_load_sheet; do
  bin=$build/fuzz/$fuzzer
  [ -x "$bin" ] || { echo "missing $bin (configure with -DSUITE_FUZZ=ON under clang)" >&2; exit 1; }
  corpus=$build/fuzz/corpus/$fuzzer
  log=$build/fuzz/$fuzzer.log
  mkdir -p "$corpus"
  if [ "$fuzzer" = fuzz_line_reader ] && [ -z "$(ls -A "$corpus")" ]; then
    # Seeds that reach the block boundaries: a CR at byte 1024 with its LF at 1025, a line
    # end as byte 1024 and 2048, a long line over three blocks. The first byte is the mix mask.
    a1023=$(head -c 1023 /dev/zero | tr '\0' a)
    printf '\000%s\r\nB\r\n' "$a1023" >"$corpus/seed-cr-lf-at-1024"
    printf '\000%s\n%s\r' "$a1023" "$a1023$a1023" >"$corpus/seed-ends-at-blocks"
    printf '\125%s\f\000x\r\r\n\n' "$a1023$a1023$a1023" >"$corpus/seed-long-mixed"
  fi
  if [ "$fuzzer" = fuzz_profile_file ] && [ -z "$(ls -A "$corpus")" ]; then
    printf 'x\r\n[Config]\r\nA = 1 \r\nfuzzkey=old\r\n[History]\nHistory0=a\n' \
      >"$corpus/seed-settings"
  fi
  if [ "$fuzzer" = fuzz_eps_header ] && [ -z "$(ls -A "$corpus")" ]; then
    testdata=$(dirname "$0")/../collavo/tests/testdata
    cp "$testdata/binary-image.eps" "$corpus/seed-binary-image"
    head -c 6000 "$testdata/dos-binary-header.eps" >"$corpus/seed-dos-header"
    printf '%%!PS\r\n%%%%BoundingBox:  10 -20 30 (atend)\n%%%%EOF' >"$corpus/seed-bbox"
  fi
  if [ "$fuzzer" = fuzz_load_sheet ] && [ -z "$(ls -A "$corpus")" ]; then
    printf '[Global]\nCount=3\nLandscape=1\nPaperWidth=21,0\n[Frame01]\nName=a.eps\nBBox=1\nXOrigin=1.5\n[Frame03]\nName=x\nBBox=2\nFontType=0x3\nFontStyle=9\n' \
      >"$corpus/seed-sheet"
  fi
  echo "== $fuzzer, $seconds s"
  (cd "$build/fuzz" && "$bin" -max_total_time="$seconds" -max_len=8192 -print_final_stats=1 \
     "$corpus" >"$log" 2>&1)
  rc=$?
  if [ $rc -eq 0 ]; then
    grep -E "stat::number_of_executed_units|DONE" "$log" | tail -2
  else
    status=1
    echo "FAILED ($rc), see $log:"
    tail -40 "$log"
  fi
done
exit $status
