#!/usr/bin/env bash
# Secure-plan check benchmark, on a Release build of zeb_frontend_search
# (best of three runs each). The domain has N coins that lie heads or tails
# at first and N actions that each set one coin heads; the goal is all heads
# after one step. Secure batch mode checks every candidate plan (3^N of
# them, 2^N distinct action sets): with the plan cache each action set runs
# one nested search, with -plancache=0 every candidate does. The optimistic
# run (no check) is the baseline.
#   bench/secure_check.sh [N]   (default 10)
set -euo pipefail
usage="bench/secure_check.sh [N]"
source "$(dirname "$0")/common.sh"
coins=${1:-10}
bench_numbers "$coins"
bench_packages
bench_build zeb_frontend_search
bench_scratch
program=$build/zeb_frontend_search

awk -v n="$coins" 'BEGIN {
  printf "fluents:"; for (i = 0; i < n; i++) printf " h%d.", i; print "";
  printf "actions:"; for (i = 0; i < n; i++) printf " set%d.", i; print "";
  print "always:";
  for (i = 0; i < n; i++) {
    printf "  executable set%d.\n", i;
    printf "  caused h%d after set%d.\n", i, i;
    printf "  inertial h%d.\n", i;
  }
  print "initially:"; for (i = 0; i < n; i++) printf "  total h%d.\n", i;
  printf "goal:"; for (i = 0; i < n; i++) printf "%s h%d", (i ? "," : ""), i; print "? (1)";
}' > "$work/coins.plan"

echo "coins: $coins"
bench_best_of_three "$program" -FPopt "$work/coins.plan"
echo "optimistic plans, no check:    $best s"
bench_best_of_three "$program" -FPsec "$work/coins.plan"
echo "secure plans, plan cache:      $best s"
bench_best_of_three "$program" -FPsec -plancache=0 "$work/coins.plan"
echo "secure plans, -plancache=0:    $best s"
