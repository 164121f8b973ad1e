#!/usr/bin/env bash
# Magic sets on a query that needs only part of the program: the query
# path(1,X)? over the left-linear transitive closure of a random graph
# (default 2,000 nodes, 4,000 edges), grounded with magic sets (the default)
# and without (-ODMS-). Prints both wall times, peak memories and the
# speed-up.
#   bench/magic_sets.sh [nodes] [edges]
set -euo pipefail
usage="bench/magic_sets.sh [nodes] [edges]"
source "$(dirname "$0")/common.sh"
nodes=${1:-2000}
edges=${2:-4000}
bench_numbers "$nodes" "$edges"
bench_packages time python3
bench_need /usr/bin/time=time python3=python3
bench_build zeb
bench_scratch
python3 - "$nodes" "$edges" > "$work/tc.dl" <<'PY'
import random, sys
n, m = int(sys.argv[1]), int(sys.argv[2])
rng = random.Random(1)
edges = set()
while len(edges) < m:
    a, b = rng.randint(1, n), rng.randint(1, n)
    if a != b:
        edges.add((a, b))
print("path(X,Y) :- edge(X,Y).")
print("path(X,Z) :- path(X,Y), edge(Y,Z).")
print("path(1,X)?")
for a, b in sorted(edges):
    print(f"edge({a},{b}).")
PY
# Grounds the program with the given options; prints one row and leaves
# the wall time in $secs.
measure() {  # label, options...
  local label=$1 kb
  shift
  /usr/bin/time -f "%e %M" -o "$work/time" "$build/zeb" "$@" "$work/tc.dl" > "$work/out"
  read -r secs kb < "$work/time"
  printf '%-18s %8.2f s %8d KB %10d output lines\n' "$label" "$secs" "$kb" "$(wc -l < "$work/out")"
}
measure "magic sets"
with=$secs
measure "without (-ODMS-)" -ODMS-
awk -v w="$with" -v o="$secs" 'BEGIN { printf "speed-up: %.1fx\n", o / (w < 0.01 ? 0.01 : w) }'
