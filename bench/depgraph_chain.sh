#!/usr/bin/env bash
# Times the dependency graph of a chain of predicates (also closed into one
# cycle, and with negated body literals) with the finite-domain check, and
# reports the peak memory. Usage: bench/depgraph_chain.sh [predicates]   (Release tree in build-bench)
set -e
cd "$(dirname "$0")/.."
n=${1:-1000000}
cmake -S . -B build-bench -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=ON >/dev/null
cmake --build build-bench --target depgraph_bench -j8 >/dev/null
for shape in chain cycle negated; do
  /usr/bin/time -f "  whole run (building the rules included): %e s, %M KB peak" build-bench/tests/depgraph_bench "$n" "$shape"
done
