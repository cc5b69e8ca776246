# Timing of our command against a peer's, taken pair by pair, and the targets of a benchmark.
# Source it from a benchmark script that runs under `set -euo pipefail`:
#
#   bench_pair LABEL -- OURS_CMD [ARG...] -- PEER_CMD [ARG...]
#       Runs each command once to warm the caches, then BENCH_PAIRS pairs (default 7, never
#       fewer) in turn: ours, peer, ours, peer ... A command runs as given, without a shell
#       (for a pipeline or a redirection: bash -o pipefail -c '...'); its output is thrown
#       away. Every run must succeed: one that fails stops the script with its messages and
#       exit status 1, so a quick failure is never timed as a fast result. Prints
#         LABEL: ours 1.234 s, peer 2.345 s, ratio 0.53 (median of 7 pairs, 0.50-0.56), load 1.0 0.9 0.8
#       and sets BENCH_OURS, BENCH_PEER (median seconds) and BENCH_RATIO (the median of the
#       pairs' ratios ours/peer) for bench_target.
#   bench_pairs_report LABEL UNIT <LINES
#       The same report for pairs timed by a driver of its own: each line of stdin holds
#       "OURS PEER", two times in UNIT (ms, s, ...), taken in turn. Sets the same variables
#       (BENCH_OURS and BENCH_PEER in UNIT).
#   bench_target "WHAT" VALUE OP LIMIT
#       OP is one of <= < >= >. Prints one line, "target WHAT: VALUE OP LIMIT met" or
#       "... MISSED", and records it for bench_finish and for the summary of bench/run.sh
#       (the file BENCH_SUMMARY, when set).
#   bench_finish
#       Ends the script: exit 3 when a target was missed, unless BENCH_REPORT_ONLY=1 (a failed
#       run ends it with 1 before).
#
# The figures of a shared machine are noisy; the load average beside each ratio says how
# busy it was, and the ratio of each pair (rather than of two separate series) holds where
# the machine's speed drifts.

bench_missed=0

# Ends the benchmark script, also from inside $(...) or <(...), where a plain exit would only
# end the subshell and leave the script to go on with empty figures.
bench_abort() {
  if [ "$BASHPID" != "$$" ]; then kill -TERM "$$"; fi
  exit 1
}

# Runs one timed command; sets bench_elapsed (seconds). A failure ends the script.
bench_run_once() {
  local label=$1
  shift
  local log start end status=0
  log=$(mktemp "${TMPDIR:-/tmp}/bench-run.XXXXXX")
  start=$EPOCHREALTIME
  "$@" >/dev/null 2>"$log" || status=$?
  end=$EPOCHREALTIME
  if [ "$status" -ne 0 ]; then
    echo "$label: a timed run failed (exit $status): $*" >&2
    tail -n 20 "$log" >&2
    rm -f "$log"
    bench_abort
  fi
  rm -f "$log"
  bench_elapsed=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.6f", b - a }')
}

# Reads "OURS PEER" lines; prints the report and sets the BENCH_ variables.
bench_pairs_report() {
  local label=$1 unit=$2 load report
  load=$(cut -d' ' -f1-3 /proc/loadavg)
  report=$(awk -v label="$label" -v unit="$unit" -v load="$load" '
    function median(v, n,   i, j, t) {
      for (i = 2; i <= n; i++) for (j = i; j > 1 && v[j - 1] > v[j]; j--) {
        t = v[j]; v[j] = v[j - 1]; v[j - 1] = t
      }
      return (n % 2) ? v[(n + 1) / 2] : (v[n / 2] + v[n / 2 + 1]) / 2
    }
    NF >= 2 {
      if ($2 <= 0) { bad = 1; exit }
      n++; a[n] = $1; b[n] = $2; r[n] = $1 / $2
      if (n == 1 || r[n] < lo) lo = r[n]
      if (n == 1 || r[n] > hi) hi = r[n]
    }
    END {
      if (bad || n == 0) exit 1
      ma = median(a, n); mb = median(b, n); mr = median(r, n)
      printf "%s %s %s\n", ma, mb, mr
      printf "%s: ours %.3f %s, peer %.3f %s, ratio %.2f (median of %d pairs, %.2f-%.2f), load %s\n",
        label, ma, unit, mb, unit, mr, n, lo, hi, load
    }') || { echo "$label: no usable pairs" >&2; bench_abort; }
  read -r BENCH_OURS BENCH_PEER BENCH_RATIO <<<"$(head -n 1 <<<"$report")"
  tail -n +2 <<<"$report"
}

bench_pair() {
  local label=$1
  shift
  [ "${1:-}" = "--" ] || { echo "usage: bench_pair LABEL -- OURS... -- PEER..." >&2; exit 2; }
  shift
  local -a ours=() peer=()
  while [ $# -gt 0 ] && [ "$1" != "--" ]; do ours+=("$1"); shift; done
  [ $# -gt 0 ] || { echo "usage: bench_pair LABEL -- OURS... -- PEER..." >&2; exit 2; }
  shift
  peer=("$@")
  [ ${#ours[@]} -gt 0 ] && [ ${#peer[@]} -gt 0 ] ||
    { echo "usage: bench_pair LABEL -- OURS... -- PEER..." >&2; exit 2; }
  local pairs=${BENCH_PAIRS:-7} i t_ours lines=""
  [ "$pairs" -ge 7 ] 2>/dev/null || pairs=7
  bench_run_once "$label" "${ours[@]}"  # warm-up: caches and the page cache
  bench_run_once "$label" "${peer[@]}"
  for ((i = 0; i < pairs; i++)); do
    bench_run_once "$label" "${ours[@]}"
    t_ours=$bench_elapsed
    bench_run_once "$label" "${peer[@]}"
    lines+="$t_ours $bench_elapsed"$'\n'
  done
  bench_pairs_report "$label" s <<<"$lines"
}

bench_target() {
  local what=$1 value=$2 op=$3 limit=$4 verdict
  case "$op" in
    '<=' | '<' | '>=' | '>') ;;
    *) echo "bench_target: unknown operator $op" >&2; exit 2 ;;
  esac
  if awk -v v="$value" -v l="$limit" -v op="$op" 'BEGIN {
      ok = (op == "<=") ? v <= l : (op == "<") ? v < l : (op == ">=") ? v >= l : v > l
      exit ok ? 0 : 1 }'; then
    verdict=met
  else
    verdict=MISSED
    bench_missed=$((bench_missed + 1))
  fi
  local line
  line=$(printf 'target %s: %.3f %s %s %s' "$what" "$value" "$op" "$limit" "$verdict")
  echo "$line"
  if [ -n "${BENCH_SUMMARY:-}" ]; then echo "$line" >>"$BENCH_SUMMARY"; fi
}

bench_finish() {
  if [ "$bench_missed" -gt 0 ]; then
    echo "$bench_missed target(s) missed"
    [ "${BENCH_REPORT_ONLY:-0}" = 1 ] || exit 3
  fi
  exit 0
}
