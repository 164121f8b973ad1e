#!/usr/bin/env bash
# Magic sets on a query that needs only part of the program: the query
# path(1,X)? over the left-linear transitive closure of a random graph (default 2,000
# nodes, 4,000 edges), grounded with magic sets (the default) and without
# (-ODMS-). Prints both wall times, peak memories and the speed-up.
#
# usage: bash bench/magic_sets.sh [nodes] [edges]   (builds a Release zeb)
set -e
cd "$(dirname "$0")/.."
nodes=${1:-2000}
edges=${2:-4000}
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" --target zeb >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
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
measure() {  # label, options...
  local label=$1; shift
  /usr/bin/time -f "%e %M" -o "$work/time" ./build/zeb "$@" "$work/tc.dl" > "$work/out"
  read -r secs kb < "$work/time"
  printf '%-18s %8.2f s %8d KB %10d output lines\n' "$label" "$secs" "$kb" "$(wc -l < "$work/out")"
  echo "$secs"
}
with=$(measure "magic sets" | tee /dev/stderr | tail -1)
without=$(measure "without (-ODMS-)" -ODMS- | tee /dev/stderr | tail -1)
python3 -c "import sys; w,o=float(sys.argv[1]),float(sys.argv[2]); print(f'speed-up: {o/max(w,0.01):.1f}x')" "$with" "$without"
