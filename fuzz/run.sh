#!/usr/bin/env bash
# Runs every fuzzer of BUILD_DIR for SECONDS each (corpora kept in BUILD_DIR/fuzz/corpus,
# a crashing input is left in BUILD_DIR/fuzz as crash-*):
#   fuzz/run.sh BUILD_DIR SECONDS
set -uo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR SECONDS}" && pwd)
seconds=${2:-30}
status=0
for fuzzer in fuzz_line_reader fuzz_profile_file; do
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
