#!/usr/bin/env bash
# Checks of bench/lib/bench.sh and bench/run.sh: a failing timed run stops the benchmark, pairs
# are taken in turn, targets print met or MISSED and decide the exit status.
set -uo pipefail
here=$(cd "$(dirname "$0")/.." && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/bench-lib-test.XXXXXX")
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# Runs a snippet with the library sourced; sets out, err, rc.
run() {
  out=$(cd "$work" && bash -c "set -euo pipefail; source '$here/bench.sh'; $1" 2>"$work/err")
  rc=$?
  err=$(cat "$work/err")
}

# A command that fails is never timed: its message and exit 1, no ratio.
for snippet in "bench_pair x -- ls $work/missing -- true" \
               "bench_pair x -- true -- ls $work/missing" \
               "bench_pair x -- true -- bash -c 'n=\$(cat n 2>/dev/null || echo 0); echo \$((n+1)) >n; [ \$n -lt 4 ]'"; do
  rm -f "$work/n"
  run "$snippet; echo reached"
  [ "$rc" = 1 ] || fail "failing run: exit $rc for: $snippet"
  [[ "$err" == *"a timed run failed"* ]] || fail "failing run: no message for: $snippet"
  [[ "$out" != *reached* && "$out" != *ratio* ]] || fail "failing run: went on for: $snippet"
done
[[ "$err" == *"bash -c"* ]] || fail "the failing command is not named"

# The same from inside a process substitution, as the older paired_ratio is called.
run "source '$here/paired.sh'; read -r a b c < <(paired_ratio 7 'ls $work/missing' true); echo reached"
[ "$rc" != 0 ] && [[ "$out" != *reached* ]] || fail "paired_ratio: a failing run went on ($rc)"

# Pairs in turn, after one warm-up run of each; never fewer than 7; BENCH_PAIRS raises it.
for setting in "7:" "7:3" "9:9"; do
  want=${setting%%:*}
  rm -f "$work/order"
  run "BENCH_PAIRS=${setting#*:}; bench_pair label -- bash -c 'echo -n o >>order' -- bash -c 'echo -n p >>order'; echo \"\$BENCH_RATIO\""
  [ "$rc" = 0 ] || fail "pairs: exit $rc: $err"
  expected=op$(printf 'op%.0s' $(seq "$want"))
  [ "$(cat "$work/order")" = "$expected" ] || fail "pairs: order $(cat "$work/order"), want $expected"
  [[ "$out" == *"label: ours "*"(median of $want pairs, "*"), load "* ]] || fail "pairs: report $out"
done

# A driver's own pairs: the median of the ratios, with their range.
run "bench_pairs_report drv ms < <(printf '10 5\n30 10\n8 4\n'); echo \"\$BENCH_OURS \$BENCH_PEER \$BENCH_RATIO\""
[[ "$out" == *"drv: ours 10.000 ms, peer 5.000 ms, ratio 2.00 (median of 3 pairs, 2.00-3.00)"* ]] ||
  fail "driver pairs: $out"
[[ "$out" == *$'\n'"10 5 2" ]] || fail "driver pairs: variables $out"
run "echo '1 0' | bench_pairs_report drv ms"
[ "$rc" != 0 ] || fail "a zero peer time is not refused"

# Targets: one line each; a miss fails the script unless BENCH_REPORT_ONLY=1.
cases=("bench_target 'a' 1.5 '<=' 2:0:target a: 1.500 <= 2 met"
       "bench_target 'b' 2.5 '<=' 2:3:target b: 2.500 <= 2 MISSED"
       "bench_target 'c' 3 '>=' 1:0:target c: 3.000 >= 1 met"
       "bench_target 'd' 1 '>' 1:3:target d: 1.000 > 1 MISSED"
       "BENCH_REPORT_ONLY=1; bench_target 'e' 9 '<' 1:0:target e: 9.000 < 1 MISSED")
for c in "${cases[@]}"; do
  IFS=: read -r snippet want_rc want_line <<<"$c"
  run "$snippet; bench_finish"
  [ "$rc" = "$want_rc" ] || fail "target: exit $rc, want $want_rc for: $snippet"
  [ "$(head -n 1 <<<"$out")" = "$want_line" ] || fail "target: line '$out' for: $snippet"
done

# The whole run: the broken self-test subject fails it, and the summary says so.
out=$(BENCH_SELFTEST=1 BENCH_ONLY=none "$here/../run.sh" "$work" 2>&1)
rc=$?
[ "$rc" != 0 ] || fail "run.sh with a broken command exits 0"
[[ "$out" == *"selftest FAILED (exit 1)"* ]] || fail "run.sh summary: $out"

[ "$failures" = 0 ] && echo "all bench library checks passed"
exit $((failures > 0))
