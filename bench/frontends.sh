#!/usr/bin/env bash
# Front-end scaling benchmark, on a Release build of zeb: large generated
# front-end inputs with small companion files, each run once under
# /usr/bin/time. Reports the input file's size, the time, the peak resident
# memory and the ratio of peak memory to input size.
#  1. hyp: N distinct propositional hypotheses h0. h1. ... (-FD);
#  1b. hyp-single: the same hypotheses with -FDsingle (one disjunction over
#     all of them);
#  2. obs: N observations o(i). of a theory that derives them (-FDmin, with
#     two hypotheses, so the theory is also copied for the minimality check);
#  3. sql-list: one SELECT block whose select list has N items;
#  4. sql-blocks: N/10 SELECT blocks joining two relations.
#   bench/frontends.sh [N] [case ...]
# N defaults to 300000 (a 2.6 MB hypotheses file); the cases default to all.
set -euo pipefail
usage="bench/frontends.sh [N] [case ...]"
source "$(dirname "$0")/common.sh"
n=${1:-300000}
bench_numbers "$n"
shift $(( $# < 1 ? $# : 1 ))
cases=("$@")
[ ${#cases[@]} -gt 0 ] || cases=(hyp hyp-single obs sql-list sql-blocks)
bench_packages time
bench_need /usr/bin/time=time
bench_build zeb
bench_scratch
zeb=$build/zeb

# Runs zeb with the given arguments in $work; $1 is the front-end file whose
# size the peak is compared with.
measure() {
  local name=$1 input=$2; shift 2
  local size status=0
  size=$(wc -c < "$work/$input")
  (cd "$work" && /usr/bin/time -f "%e %M" -o time.txt "$zeb" "$@" > out.txt 2> err.txt) || status=$?
  if [ "$status" != 0 ]; then
    echo "$name: unexpected exit status $status"; head -5 "$work/err.txt"; exit 1
  fi
  read -r seconds peakKb < "$work/time.txt"
  awk -v name="$name" -v size="$size" -v s="$seconds" -v kb="$peakKb" -v out="$(wc -c < "$work/out.txt")" 'BEGIN {
    printf "%-11s input %8.2f MB  time %7.2f s  peak %8.1f MB  peak/input %6.1f  output %8.2f MB\n",
      name, size / 1e6, s, kb * 1024 / 1e6, kb * 1024 / size, out / 1e6 }'
}

for c in "${cases[@]}"; do
  case $c in
    hyp|hyp-single)
      awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "h%d.\n", i }' > "$work/big.hyp"
      printf 'alarm :- h1.\nalarm :- h2, h3.\n' > "$work/theory.dl"
      printf 'alarm.\n' > "$work/small.obs"
      option=-FD; [ "$c" = hyp ] || option=-FDsingle
      measure "$c" big.hyp "$option" theory.dl big.hyp small.obs ;;
    obs)
      awk -v n="$n" 'BEGIN { for (i = 0; i < n; i++) printf "o(%d).\n", (i * 7919) % n }' > "$work/big.obs"
      printf 'o(X) :- #int(X), ab(c).\n' > "$work/theory.dl"
      printf 'ab(c).\nab(d).\n' > "$work/small.hyp"
      measure obs big.obs -FDmin -N="$n" theory.dl small.hyp big.obs ;;
    sql-list)
      awk -v n="$n" 'BEGIN {
        print "DATALOGSCHEMA r(a, b, c, d);";
        printf "SELECT a";
        for (i = 1; i < n; i++) printf ", %s", substr("abcd", i % 4 + 1, 1);
        print " FROM r;" }' > "$work/list.sql"
      printf 'r(1, 2, 3, 4).\nr(5, 6, 7, 8).\n' > "$work/facts.dl"
      measure sql-list list.sql -FS facts.dl list.sql ;;
    sql-blocks)
      awk -v n="$n" 'BEGIN {
        print "DATALOGSCHEMA emp(name, dept), dept(dname, boss);";
        for (i = 0; i < n / 10; i++)
          print "SELECT e.name, d.boss FROM emp e, dept d WHERE e.dept = d.dname;" }' > "$work/blocks.sql"
      printf 'emp(ann, sales). emp(bob, it).\ndept(sales, carl). dept(it, dora).\n' > "$work/facts.dl"
      measure sql-blocks blocks.sql -FS facts.dl blocks.sql ;;
    *) echo "unknown case $c (hyp, hyp-single, obs, sql-list, sql-blocks)"; exit 1 ;;
  esac
done
