#!/usr/bin/env bash
# Secure-plan check benchmark, on a Release build of the test-only program
# zeb_frontend_search (best of three runs each). The domain has N coins that
# lie heads or tails at first and N actions that each set one coin heads;
# the goal is all heads after one step. Secure batch mode checks every
# candidate plan (3^N of them, 2^N distinct action sets): with the plan
# cache each action set runs one nested search, with -plancache=0 every
# candidate does. The optimistic run (no check) is the baseline.
#   bench/secure_check.sh [build-dir] [N]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build-release}
coins=${2:-10}
program=$build/tests/zeb_frontend_search
if [ ! -x "$program" ]; then
  cmake -S "$here/.." -B "$build" -DCMAKE_BUILD_TYPE=Release >/dev/null
  cmake --build "$build" --target zeb_frontend_search -j8 >/dev/null 2>&1
fi
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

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

best() {  # command...: best wall-clock seconds of three runs
  local best="" t
  for run in 1 2 3; do
    local start end
    start=$(date +%s.%N)
    "$@" > /dev/null
    end=$(date +%s.%N)
    t=$(echo "$end - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$t < $best" | bc)" = 1 ]; then best=$t; fi
  done
  echo "$best"
}

echo "coins: $coins"
echo "optimistic plans, no check:    $(best "$program" -FPopt "$work/coins.plan") s"
echo "secure plans, plan cache:      $(best "$program" -FPsec "$work/coins.plan") s"
echo "secure plans, -plancache=0:    $(best "$program" -FPsec -plancache=0 "$work/coins.plan") s"
