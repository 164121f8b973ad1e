#!/usr/bin/env bash
# Times the ground output on one million rules and reports the peak memory:
#  1. the output builder alone (output_bench, rules handed over directly);
#  2. zeb end to end on a generated ground program of n rules
#     (p(i) :- not q(i). and q(i) v s(i) :- not p(i).) and n/10 weak
#     constraints: reading, propositional grounding, output.
# Usage: bench/ground_output.sh [rules]   (builds a Release tree in build-bench)
set -e
cd "$(dirname "$0")/.."
n=${1:-1000000}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=ON >/dev/null
cmake --build build-bench --target zeb output_bench -j8 >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

measure() {  # label command...
  local label=$1; shift
  /usr/bin/time -f "%e s, %M KB peak" -o "$work/time" "$@" > "$work/out" 2> "$work/err" || true
  echo "$label: $(cat "$work/time"), $(wc -c < "$work/out") bytes of output"
}

measure "builder alone, $n rules" build-bench/tests/output_bench "$n"

awk -v n="$n" 'BEGIN {
  for (i = 0; i < n / 2; i++) printf "p(%d) :- not q(%d).\nq(%d) v s(%d) :- not p(%d).\n", i, i, i, i, i;
  for (i = 0; i < n; i += 10) printf ":~ p(%d). [2:1]\n", i;
}' > "$work/program.dl"
measure "zeb end to end, $n rules" build-bench/zeb "$work/program.dl"
