# Times two commands in turn, A B A B ..., and prints the median wall time of each and the
# median of the per-pair ratios A/B. On a shared machine the speed drifts between runs; a
# ratio taken pair by pair holds where two separate series of runs do not.
#   paired_ratio RUNS "COMMAND A" "COMMAND B"   (each run by bash, output thrown away)
# Prints one line: "<median A s> <median B s> <median A/B>".
paired_ratio() {
  local runs=$1 a=$2 b=$3 i ta tb start
  local -a times_a=() times_b=() ratios=()
  bash -c "$a" >/dev/null 2>&1 || true  # warm-up: caches and page cache
  bash -c "$b" >/dev/null 2>&1 || true
  for ((i = 0; i < runs; i++)); do
    start=$(date +%s%N); bash -c "$a" >/dev/null 2>&1 || true; ta=$(($(date +%s%N) - start))
    start=$(date +%s%N); bash -c "$b" >/dev/null 2>&1 || true; tb=$(($(date +%s%N) - start))
    times_a+=("$ta"); times_b+=("$tb")
    ratios+=("$(awk -v x="$ta" -v y="$tb" 'BEGIN { printf "%.6f", x / y }')")
  done
  median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  awk -v a="$(median "${times_a[@]}")" -v b="$(median "${times_b[@]}")" -v r="$(median "${ratios[@]}")" \
    'BEGIN { printf "%.6f %.6f %.4f\n", a / 1e9, b / 1e9, r }'
}
