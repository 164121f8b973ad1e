#!/usr/bin/env bash
# Checks the meaning of a case's ground output: runs the case through zeb,
# turns the numeric output into a program for the external solver clingo,
# and compares its answer sets with the case's expected.answers (one answer
# per line, its shown atoms sorted, " cost=" and the cost under weak
# constraints; lines sorted). The case's "show" file holds the name prefix of
# the atoms to show. Skipped (status 77) when clingo is not installed.
#
# usage: check_answers.sh zeb numeric_to_clingo case_dir
set -u
zeb=$1
converter=$2
case_dir=$3
command -v clingo > /dev/null || { echo "clingo not installed: skipped"; exit 77; }
tools=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$case_dir" || exit 2
read -r -a words < args || true
show=""
[ -f show ] && show=$(cat show)
"$zeb" "${words[@]}" < /dev/null > "$work/ground" 2> /dev/null
"$converter" "$show" < "$work/ground" > "$work/program.lp" || exit 1
options=(0 -V0)
# Weak-constraint records (type 15) come after the names table, whose rows
# also start with numbers.
sed -n '/^-1 Parsed program:$/,$p' "$work/ground" | grep -q '^15 ' && options+=(--opt-mode=optN --quiet=1)
clingo "${options[@]}" "$work/program.lp" > "$work/clingo"
awk -f "$tools/clingo_models.awk" "$work/clingo" | LC_ALL=C sort > "$work/answers"
if ! cmp -s expected.answers "$work/answers"; then
  echo "--- answer sets differ (expected vs actual):"
  diff expected.answers "$work/answers"
  exit 1
fi
