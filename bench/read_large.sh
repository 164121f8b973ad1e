#!/usr/bin/env bash
# Reading benchmark: a generated program of 100,000 facts and 10,000 rules,
# read by a Release build of zeb. The program ends with one unsafe rule, so
# the run stops right after reading (status 1) and the time measured is the
# time to read the program.
#   bench/read_large.sh [facts] [rules]
set -euo pipefail
usage="bench/read_large.sh [facts] [rules]"
source "$(dirname "$0")/common.sh"
facts=${1:-100000}
rules=${2:-10000}
bench_numbers "$facts" "$rules"
bench_packages
bench_build zeb
bench_scratch
program=$work/large.dl

# Facts over 50 predicates with two arguments (constants and integers);
# rules with two or three body literals, negation, comparisons and
# arithmetic in the head.
awk -v facts="$facts" -v rules="$rules" 'BEGIN {
  for (i = 0; i < facts; i++)
    printf "edge%d(n%d, %d).\n", i % 50, i, i % 997;
  for (i = 0; i < rules; i++) {
    p = i % 50; q = (i * 7) % 50;
    if (i % 3 == 0)
      printf "path%d(X, Y) :- edge%d(X, Z), edge%d(Z, Y), not blocked%d(X).\n", p, p, q, q;
    else if (i % 3 == 1)
      printf "reach%d(X, W) :- edge%d(X, V), W = V + 1, V < 900.\n", p, q;
    else
      printf "hop%d(X) v skip%d(X) :- path%d(X, Y), edge%d(Y, 3).\n", p, p, q, p;
  }
  print "unsafe_end(X).";
}' > "$program"

size=$(wc -c < "$program")
bench_best_of_three "$build/zeb" "$program"
if [ "$status" != 1 ] || [ "$(cat "$work/err")" != "$program: line $((facts + rules + 1)): Rule is not safe." ]; then
  echo "unexpected result (status $status):"; head -5 "$work/err"; exit 1
fi
echo "read $facts facts and $rules rules ($size bytes): best of 3 runs ${best}s"
