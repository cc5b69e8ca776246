# The older form of bench_pair (bench/lib/bench.sh), kept until its last user moves over:
#   paired_ratio RUNS "COMMAND A" "COMMAND B"   (each run by bash -o pipefail -c)
# Prints one line: "<median A s> <median B s> <median A/B>". A run that fails stops the script.
source "$(dirname "${BASH_SOURCE[0]}")/bench.sh"
paired_ratio() {
  local runs=$1 a=$2 b=$3
  BENCH_PAIRS=$runs bench_pair "paired_ratio" -- bash -o pipefail -c "$a" -- \
    bash -o pipefail -c "$b" >/dev/null
  echo "$BENCH_OURS $BENCH_PEER $BENCH_RATIO"
}
