#!/usr/bin/env bash
# Reading benchmark for inputs whose reading time must stay linear: long runs
# of NUL bytes in comments, quoted strings and stray text of every reader, and
# rule bodies of many literals. Each input is read by a Release build of zeb
# and the best of three wall-clock times is printed with the exit status
# (most inputs are refused after reading, which is what is timed).
#   bench/read_linear.sh [count]   (default 200000)
set -euo pipefail
usage="bench/read_linear.sh [count]"
source "$(dirname "$0")/common.sh"
count=${1:-200000}
bench_numbers "$count"
bench_packages
bench_build zeb
bench_scratch
cd "$work"

nuls() { head -c "$count" /dev/zero; }
printf 'o.\n' > ok.obs
printf 'h.\n' > ok.hyp

# name | zeb arguments | file written from standard input
{ printf 'p.\n%%'; nuls; printf '\nq :- p.\n'; } > core_comment.dl
{ printf 'p("a'; nuls; printf '").\n'; } > core_string.dl
{ printf 'p.\n"'; nuls; } > core_open_string.dl
{ printf 'p.\n'; nuls; } > core_stray.dl
{ printf 'fluents: f.\n%%'; nuls; printf '\nactions: a.\nalways: caused f after a.\ngoal: f? (1)\n'; } > plan_comment.plan
{ printf 'fluents: f("'; nuls; printf '").\n'; } > plan_string.plan
{ printf 'fluents: f.\n"'; nuls; } > plan_open_string.plan
{ printf 'DATALOGSCHEMA r(a);\n--'; nuls; printf '\nSELECT a FROM r;\n'; } > sql_comment.sql
{ printf "DATALOGSCHEMA r(a);\nSELECT a FROM r WHERE a = 'x"; nuls; printf "';\n"; } > sql_string.sql
{ printf "DATALOGSCHEMA r(a);\n'"; nuls; } > sql_open_string.sql
{ printf 'h.\n%%'; nuls; printf '\nk.\n'; } > diag_comment.hyp
{ printf 'h("a'; nuls; printf '").\n'; } > diag_string.hyp
{ printf 'h.\n"'; nuls; } > diag_open_string.hyp

# Bodies of count literals: distinct ground atoms, repeats, positive and
# negated literals in turn, equalities, and builtins that each wait for the
# next one; a choice head of count elements.
# Each program ends with an unsafe rule, so the run stops after reading.
# A rule "h :- L0, ..., Ln-1." whose literal Li is the awk expression $1 of i.
body() {
  awk -v n="$count" 'BEGIN {
    printf "h :- ";
    for (i = 0; i < n; i++) printf "%s%s", (i ? ", " : ""), '"$1"';
    print ".\nunsafe_end(X).";
  }'
}
body '"p(" i ")"' > body_distinct.dl
body '"p(" (i % 100) ")"' > body_repeats.dl
body '(i % 2 ? "not " : "") "p(X" (i - i % 2) ")"' > body_negated.dl
awk -v n="$count" 'BEGIN {
  printf "h :- ";
  for (i = 0; i < n / 2; i++) printf "p(X%d), ", i;
  for (i = 0; i < n / 2; i++) printf "%sX%d = %d", (i ? ", " : ""), i, i;
  print ".\nunsafe_end(X).";
}' > body_equalities.dl
awk -v n="$count" 'BEGIN {
  printf "{";
  for (i = 0; i < n; i++) printf "%sc(%d)", (i ? "; " : ""), i;
  print "}.\nunsafe_end(X).";
}' > choice_elements.dl
awk -v n="$count" 'BEGIN {
  printf "#maxint = %d.\nh :- ", n;
  for (i = n / 2; i > 0; i--) printf "#succ(X%d, X%d), ", i - 1, i;
  print "p(X0).\nunsafe_end(X).";
}' > body_chain.dl

run() {  # label, arguments...
  local label=$1
  shift
  bench_best_of_three "$build/zeb" "$@"
  printf '%-22s %8ss  (status %s)\n' "$label" "$best" "$status"
}

echo "reading $count NUL bytes or body literals, best of 3 runs:"
for f in core_*.dl; do run "${f%.dl}" "$f"; done
for f in plan_*.plan; do run "${f%.plan}" -FP "$f"; done
for f in sql_*.sql; do run "${f%.sql}" -FS "$f"; done
for f in diag_*.hyp; do run "${f%.hyp}" -FD "$f" ok.obs; done
for f in body_*.dl choice_*.dl; do run "${f%.dl}" "$f"; done
