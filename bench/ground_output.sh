#!/usr/bin/env bash
# Times the ground output on one million rules and reports the peak memory:
#  1. the output builder alone (output_bench, rules handed over directly);
#  2. zeb end to end on a generated ground program of n rules
#     (p(i) :- not q(i). and q(i) v s(i) :- not p(i).) and n/10 weak
#     constraints: reading, propositional grounding, output.
#   bench/ground_output.sh [rules]   (default 1000000)
set -euo pipefail
usage="bench/ground_output.sh [rules]"
source "$(dirname "$0")/common.sh"
n=${1:-1000000}
bench_numbers "$n"
bench_packages time googletest libgtest-dev
bench_need /usr/bin/time=time
bench_build zeb output_bench
bench_scratch

measure() {  # label command...
  local label=$1
  shift
  /usr/bin/time -f "%e s, %M KB peak" -o "$work/time" "$@" > "$work/out" 2> "$work/err" || true
  echo "$label: $(cat "$work/time"), $(wc -c < "$work/out") bytes of output"
}

measure "builder alone, $n rules" "$build/tests/output_bench" "$n"

awk -v n="$n" 'BEGIN {
  for (i = 0; i < n / 2; i++) printf "p(%d) :- not q(%d).\nq(%d) v s(%d) :- not p(%d).\n", i, i, i, i, i;
  for (i = 0; i < n; i += 10) printf ":~ p(%d). [2:1]\n", i;
}' > "$work/program.dl"
measure "zeb end to end, $n rules" "$build/zeb" "$work/program.dl"
