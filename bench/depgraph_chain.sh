#!/usr/bin/env bash
# Times the dependency graph of a chain of predicates (also closed into one
# cycle, and with negated body literals) with the finite-domain check, and
# reports the peak memory.
#   bench/depgraph_chain.sh [predicates]   (default 1000000)
set -euo pipefail
usage="bench/depgraph_chain.sh [predicates]"
source "$(dirname "$0")/common.sh"
n=${1:-1000000}
bench_numbers "$n"
bench_packages time googletest libgtest-dev
bench_need /usr/bin/time=time
bench_build depgraph_bench
for shape in chain cycle negated; do
  /usr/bin/time -f "  whole run (building the rules included): %e s, %M KB peak" \
    "$build/tests/depgraph_bench" "$n" "$shape"
done
