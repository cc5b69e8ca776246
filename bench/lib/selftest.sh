#!/usr/bin/env bash
# A benchmark whose timed command is broken on purpose (BENCH_SELFTEST=1 make bench): the
# failed run must stop it with its message, and with it `make bench`.
set -euo pipefail
source "$(dirname "$0")/bench.sh"
bench_pair "selftest, a broken command" -- ls /nonexistent-bench-input -- true
bench_target "selftest reached its target line" 1 '<=' 0
bench_finish
