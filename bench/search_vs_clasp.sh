#!/usr/bin/env bash
# Search benchmark against clasp, on a Release build (first answer set):
#  - zeb: the test-only zeb_solve reads, grounds and searches the core
#    program; the search's time is its wall time less that of zeb, which
#    reads and grounds the same program and writes the ground program;
#  - clasp: the same ground program (zeb's numeric output, turned into a
#    clingo program by numeric_to_clingo and into smodels by gringo), timed
#    by clasp itself ("Time").
# Families from ../shared/bench: queens, colouring, Hamiltonian cycles.
#   bench/search_vs_clasp.sh [build-dir]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-release}
generators=${GENERATORS:-$here/../../shared/bench}
[ -d "$generators" ] || { echo "no benchmark generators in $generators (expected ../shared/bench beside the repository)"; exit 1; }
if [ ! -x "$build/tests/zeb_solve" ]; then
  cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target zeb zeb_solve numeric_to_clingo -j8 >/dev/null 2>&1
fi
command -v clasp >/dev/null && command -v gringo >/dev/null || { echo "clasp and gringo are needed"; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

printf "%-14s %10s %14s %14s %14s\n" instance "ground s" "zeb search s" "zeb -OH- s" "clasp s"
for instance in "queens 8" "queens 12" "queens 20" "color 300" "color 2000" "hamcycle 10" "hamcycle 20"; do
  set -- $instance
  python3 "$generators/$1.py" --syntax core "$2" > "$work/p.dl"
  seconds() {  # wall seconds of a command, "timeout" after 300 s
    local start end
    start=$(date +%s.%N)
    timeout 300 "$@" > /dev/null 2>&1 || { echo timeout; return; }
    end=$(date +%s.%N)
    echo "$start $end" | awk '{ printf "%.3f", $2 - $1 }'
  }
  groundTime=$(seconds "$build/zeb" "$work/p.dl")
  minus() { [ "$1" = timeout ] && echo timeout || echo "$1 $2" | awk '{ d = $1 - $2; printf "%.3f", d < 0 ? 0 : d }'; }
  zebTime=$(minus "$(seconds "$build/tests/zeb_solve" -n=1 "$work/p.dl")" "$groundTime")
  plainTime=$(minus "$(seconds "$build/tests/zeb_solve" -n=1 -OH- "$work/p.dl")" "$groundTime")
  "$build/zeb" "$work/p.dl" > "$work/g.num"
  "$build/tests/numeric_to_clingo" < "$work/g.num" > "$work/g.lp"
  gringo --output=smodels "$work/g.lp" > "$work/g.sm"
  claspTime=$({ clasp -n 1 "$work/g.sm" || true; } | awk '/^Time/ { sub(/s$/, "", $3); print $3; exit }')
  printf "%-14s %10s %14s %14s %14s\n" "$1 $2" "$groundTime" "$zebTime" "$plainTime" "$claspTime"
done
