#!/usr/bin/env bash
# Runs every benchmark subject, bench/<subject>/run.sh BUILD_DIR in name order, and ends with
# a summary of every target (met or MISSED). Exits non-zero when a subject failed (a timed
# run that failed, a missing tool) or a target was missed; BENCH_REPORT_ONLY=1 reports missed
# targets without failing (a failed run still fails).
#   BENCH_ONLY="dorrith lettrun"  only these subjects
#   BENCH_PAIRS=N                 more interleaved pairs per ratio (at least 7)
#   BENCH_SELFTEST=1              first a subject whose timed command is broken on purpose:
#                                 the whole run must then fail (see bench/lib/selftest.sh)
set -euo pipefail
build=$(cd "${1:-build-bench}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
BENCH_SUMMARY=$(mktemp "${TMPDIR:-/tmp}/bench-summary.XXXXXX")
export BENCH_SUMMARY
trap 'rm -f "$BENCH_SUMMARY"' EXIT
scripts=()
[ "${BENCH_SELFTEST:-0}" = 1 ] && scripts+=("$here/lib/selftest.sh")
for script in "$here"/*/run.sh; do
  subject=$(basename "$(dirname "$script")")
  if [ -n "${BENCH_ONLY:-}" ] && ! [[ " $BENCH_ONLY " == *" $subject "* ]]; then continue; fi
  [ -x "$script" ] && scripts+=("$script")
done
status=0
for script in "${scripts[@]}"; do
  subject=$(basename "$(dirname "$script")")
  [ "$subject" = lib ] && subject=selftest
  echo "== $subject"
  echo "== $subject" >>"$BENCH_SUMMARY"
  rc=0
  "$script" "$build" || rc=$?
  # 3: only targets missed (each in the summary already); anything else: the subject failed.
  if [ "$rc" -ne 0 ] && [ "$rc" -ne 3 ]; then
    echo "$subject FAILED (exit $rc)" >>"$BENCH_SUMMARY"
    status=1
  fi
done
echo
echo "== summary (load $(cut -d' ' -f1-3 /proc/loadavg))"
cat "$BENCH_SUMMARY"
missed=$(grep -c ' MISSED$' "$BENCH_SUMMARY" || true)
failed=$(grep -c ' FAILED (exit' "$BENCH_SUMMARY" || true)
echo "$(grep -c '^target ' "$BENCH_SUMMARY" || true) targets, $missed missed, $failed subject(s) failed"
if [ "$missed" -gt 0 ] && [ "${BENCH_REPORT_ONLY:-0}" != 1 ]; then status=1; fi
exit $status
