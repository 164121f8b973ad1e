#!/usr/bin/env bash
# Planning benchmark, on a Release build of zeb (best of three runs each):
#  1. translation: a generated domain of N switches (a fluent and an action
#     each, with executability, effects, inertia and noConcurrency) and plan
#     length 1, so that reading and translating the statements dominates;
#  2. grounding: blocks world with B blocks and plan length L.
#   bench/planning.sh [N] [B] [L]   (defaults 2000, 6, 6)
set -euo pipefail
usage="bench/planning.sh [N] [B] [L]"
source "$(dirname "$0")/common.sh"
switches=${1:-2000}
blocks=${2:-6}
length=${3:-6}
bench_numbers "$switches" "$blocks" "$length"
bench_packages
bench_build zeb
bench_scratch

awk -v n="$switches" 'BEGIN {
  printf "fluents:"; for (i = 0; i < n; i++) printf " on%d.", i; print "";
  printf "actions:"; for (i = 0; i < n; i++) printf " flip%d.", i; print "";
  print "always:";
  for (i = 0; i < n; i++) {
    printf "  executable flip%d if -on%d.\n", i, i;
    printf "  caused on%d after flip%d, -on%d.\n", i, i, i;
    printf "  inertial on%d, -on%d.\n", i, i;
  }
  print "initially:"; for (i = 0; i < n; i++) printf "  -on%d.\n", i;
  print "goal: on0? (1)";
}' > "$work/switches.plan"

awk -v b="$blocks" 'BEGIN {
  printf "block(1..%d).\n", b;
  print "place(table).";
  print "place(X) :- block(X).";
}' > "$work/blocks.dl"
cat > "$work/blocks.plan" <<EOF
fluents: on(B,P) requires block(B), place(P).
         covered(P) requires place(P).
actions: move(B,P) requires block(B), place(P).
always:
  executable move(B,P) if not covered(B), not covered(P), B <> P.
  executable move(B,table) if not covered(B).
  nonexecutable move(B,P) if on(B,P).
  caused on(B,P) after move(B,P).
  caused -on(B,P) after move(B,P1), on(B,P), P <> P1.
  inertial on(B,P).
  caused covered(P) if on(X,P), P <> table.
  noConcurrency.
initially:
  on(1,table).
  caused on(B,P) if block(B), B = P + 1, block(P).
goal: on(1,$blocks)? ($length)
EOF

bench_best_of_three "$build/zeb" -FP "$work/switches.plan"
echo "translation: $switches switches ($(wc -l < "$work/switches.plan") lines): ${best}s, $(grep -c . "$work/out") output lines"
bench_best_of_three "$build/zeb" -FP "$work/blocks.dl" "$work/blocks.plan"
echo "grounding: blocks world, $blocks blocks, plan length $length: ${best}s, $(grep -c . "$work/out") output lines"
