#!/usr/bin/env bash
# Search benchmark against clasp, on a Release build, first answer set:
#  - zeb: zeb_solve reads, grounds and searches the core program; the
#    search's time is its processor time (user and system) less that of
#    zeb, which reads and grounds the same program and writes the ground
#    program;
#  - clasp and clasp --no-lookback (no learning, no backjumping, no
#    restarts: a plain choice-point search like zeb's) on the same ground
#    program (zeb's numeric output, turned into a clingo program by
#    numeric_to_clingo and into smodels by gringo), timed by clasp itself
#    ("CPU Time").
# Processor times, so that a busy machine moves the figures little.
# Every run is capped at CAP seconds (default 120); a capped run counts
# CAP in the sums and is marked ">". The last line sums the columns and
# gives the worst ratio of zeb to clasp --no-lookback.
# Families from bench/generate.py: queens, colorhard (random 3-colouring
# near the threshold, satisfiable and not), hamcycle; an instance is
# family:size[:seed]. ZEB_OPTS adds options to zeb's search (for instance
# look-ahead criteria: ZEB_OPTS=--heuristic=12).
#   bench/search_vs_clasp.sh
#   INSTANCES="queens:18 colorhard:300:2" bench/search_vs_clasp.sh
set -euo pipefail
usage="bench/search_vs_clasp.sh"
source "$(dirname "$0")/common.sh"
[ $# -eq 0 ] || { echo "usage: $usage"; exit 1; }
cap=${CAP:-120}
bench_packages time gringo clasp python3
bench_need /usr/bin/time=time timeout=coreutils gringo=gringo clasp=clasp python3=python3
bench_build zeb zeb_solve numeric_to_clingo
bench_scratch

default="queens:18 queens:19 queens:20 queens:21 queens:22 queens:23 queens:24"
for n in 300 350 400; do for seed in 1 2 3; do default+=" colorhard:$n:$seed"; done; done
default+=" hamcycle:40 hamcycle:60 hamcycle:80 hamcycle:100"
instances=${INSTANCES:-$default}

# Processor seconds of a command (its output kept in $work/out), or "cap"
# when it ran into the cap.
seconds() {
  /usr/bin/time -f "%U %S" -o "$work/time" timeout "$cap" "$@" > "$work/out" 2>/dev/null || { echo cap; return; }
  awk '{ printf "%.3f", $1 + $2 }' "$work/time"
}
# clasp's own processor time, or "cap".
claspSeconds() {
  local out
  out=$(timeout "$cap" clasp "$@" 2>/dev/null || true)
  echo "$out" | awk '/^CPU Time/ { sub(/s$/, "", $4); print $4; found = 1; exit } END { if (!found) print "cap" }'
}
minus() { [ "$1" = cap ] && echo cap || echo "$1 $2" | awk '{ d = $1 - $2; printf "%.3f", d < 0 ? 0 : d }'; }
shown() { [ "$1" = cap ] && echo ">$cap" || echo "$1"; }

printf "%-18s %9s %8s %12s %9s %14s %8s\n" instance "ground s" result "zeb search s" "clasp s" "no-lookback s" ratio
rows=$work/rows
: > "$rows"
for instance in $instances; do
  IFS=: read -r family size seed <<< "$instance"
  python3 "$repo/bench/generate.py" "$family" "$size" --syntax core --seed "${seed:-1}" > "$work/p.dl"
  groundTime=$(seconds "$build/zeb" "$work/p.dl")
  # shellcheck disable=SC2086
  zebTime=$(minus "$(seconds "$build/zeb_solve" -n=1 ${ZEB_OPTS:-} "$work/p.dl")" "$groundTime")
  result=$(head -c 1 "$work/out")
  "$build/zeb" "$work/p.dl" > "$work/g.num"
  "$build/numeric_to_clingo" < "$work/g.num" > "$work/g.lp"
  gringo --output=smodels "$work/g.lp" > "$work/g.sm"
  claspTime=$(claspSeconds -n 1 "$work/g.sm")
  plainTime=$(claspSeconds --no-lookback -n 1 "$work/g.sm")
  if [ "$zebTime" = cap ]; then
    result="?"
  elif [ "$result" = "{" ]; then
    result=sat
  else
    result=unsat
  fi
  ratio=$(echo "$zebTime $plainTime $cap" | awk '{ z = $1 == "cap" ? $3 : $1; c = $2 == "cap" ? $3 : $2; printf "%.1f", z / (c < 0.01 ? 0.01 : c) }')
  printf "%-18s %9s %8s %12s %9s %14s %8s\n" "$instance" "$groundTime" "$result" "$(shown "$zebTime")" \
    "$(shown "$claspTime")" "$(shown "$plainTime")" "$ratio"
  echo "$zebTime $claspTime $plainTime $ratio" >> "$rows"
done
awk -v cap="$cap" '
  function v(x) { return x == "cap" ? cap : x }
  { z += v($1); c += v($2); p += v($3); if ($4 + 0 > worst) worst = $4 + 0; if ($1 == "cap") capped++ }
  END { printf "sum: zeb %.2f s, clasp %.2f s, clasp --no-lookback %.2f s; zeb / no-lookback %.1f; worst ratio %.1f; capped %d\n",
               z, c, p, z / (p < 0.01 ? 0.01 : p), worst, capped }' "$rows"
