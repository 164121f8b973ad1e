#!/usr/bin/env bash
# Planning benchmark, on a Release build of zeb (best of three runs each):
#  1. translation: a generated domain of N switches (a fluent and an action
#     each, with executability, effects, inertia and noConcurrency) and plan
#     length 1, so that reading and translating the statements dominates;
#  2. grounding: blocks world with B blocks and plan length L.
#   bench/planning.sh [build-dir] [N] [B] [L]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-release}
switches=${2:-2000}
blocks=${3:-6}
length=${4:-6}
if [ ! -x "$build/zeb" ]; then
  cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF >/dev/null
  cmake --build "$build" --target zeb -j8 >/dev/null 2>&1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

best() {  # command...: best wall-clock seconds of three runs
  local best="" t
  for run in 1 2 3; do
    local start=$(date +%s.%N)
    "$@" > "$work/out" 2> "$work/err" || true
    local end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

t1=$(best "$build/zeb" -FP "$work/switches.plan")
echo "translation: $switches switches ($(wc -l < "$work/switches.plan") lines): ${t1}s, $(grep -c . "$work/out") output lines"
t2=$(best "$build/zeb" -FP "$work/blocks.dl" "$work/blocks.plan")
echo "grounding: blocks world, $blocks blocks, plan length $length: ${t2}s, $(grep -c . "$work/out") output lines"
