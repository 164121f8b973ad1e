#!/usr/bin/env bash
# The grounder's differential check on a committed corpus of random
# non-ground programs (written by make_grounding_corpus.py): zeb grounds each
# program, numeric_to_clingo turns the ground output into a clingo program,
# and clingo's answer sets of it must be the corpus's (those clingo found for
# the program itself). It also fails when zeb writes a ground rule or
# constraint twice. Programs that zeb refuses as it must (the finite-domain
# check, a cyclic dependency among aggregates and builtins, an aggregate
# recursive with its rule's head) are counted apart. Skipped (status 77)
# when clingo is not installed.
#
# usage: check_grounding_corpus.sh zeb numeric_to_clingo corpus [part parts]
#   with part and parts, only the programs whose number modulo parts is part.
set -u
export LC_ALL=C
zeb=$1
converter=$2
corpus=$3
part=${4:-0}
parts=${5:-1}
command -v clingo > /dev/null || { echo "clingo not installed: skipped"; exit 77; }
tools=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Every program with weak constraints gets a zero-weight entry on each level
# up to 8, so that clingo lists the costs of the same levels on both sides.
pad='#minimize{0@1,pad; 0@2,pad; 0@3,pad; 0@4,pad; 0@5,pad; 0@6,pad; 0@7,pad; 0@8,pad}.'

# clingo's answer sets of the program in the file $1, in the corpus's form:
# the atoms of each sorted and joined by blanks, " cost=" and the costs under
# weak constraints ($2 = 1); lines sorted.
answers() {
  local options=(0 -V0)
  [ "$2" = 1 ] && options+=(--opt-mode=optN --quiet=1)
  clingo "${options[@]}" "$1" 2> /dev/null | awk -f "$tools/clingo_models.awk" | sort
}

# The rule and constraint records (type 1) that occur twice, each compared
# as its set of head atoms and its set of body literals.
duplicates() {
  sed -n '/^-1 Parsed program:$/,$p' "$1" | awk '
    $1 == 1 {
      h = $3; head = ""; body = ""
      for (i = 4; i <= NF; i++) { if (i < 4 + h) head = head " " $i; else body = body " " $i }
      key = sorted(head) "|" sorted(body)
      if (seen[key]++) print
    }
    function sorted(text,   k, a, i, j, v, out) {
      k = split(text, a, " ")
      for (i = 2; i <= k; i++) { v = a[i] + 0; j = i - 1; while (j > 0 && a[j] + 0 > v) { a[j + 1] = a[j]; j-- } a[j + 1] = v }
      out = ""
      for (i = 1; i <= k; i++) out = out " " a[i]
      return out
    }'
}

programs=0 mismatches=0 refusals=0 duplicates=0 number=-1
check() {  # the program in $work/program.dl, its expected answers in $work/expected
  number=$((number + 1))
  [ $((number % parts)) = "$part" ] || return 0
  programs=$((programs + 1))
  local weak=0
  grep -q ':~' "$work/program.dl" && weak=1
  "$zeb" "$work/program.dl" > "$work/ground" 2> "$work/err" < /dev/null
  local status=$?
  local why=""
  if grep -q -e 'Termination is not guaranteed' -e 'Cyclic dependency among aggregates and builtins' \
       -e 'cannot be recursive with the head of the rule' "$work/err"; then
    refusals=$((refusals + 1))
    return 0
  elif [ "$status" != 0 ]; then
    why="zeb ended with status $status: $(head -1 "$work/err")"
  elif [ -n "$(duplicates "$work/ground")" ]; then
    duplicates=$((duplicates + 1))
    echo "--- program $number: ground record written twice: $(duplicates "$work/ground" | head -1)"
    cat "$work/program.dl"
    return 0
  elif ! "$converter" "" < "$work/ground" > "$work/ground.lp"; then
    why="numeric output not understood"
  else
    [ "$weak" = 1 ] && echo "$pad" >> "$work/ground.lp"
    answers "$work/ground.lp" "$weak" > "$work/found"
    cmp -s "$work/expected" "$work/found" || why="answer sets differ:
$(diff "$work/expected" "$work/found" | head -10)"
  fi
  if [ -n "$why" ]; then
    mismatches=$((mismatches + 1))
    echo "--- program $number: $why"
    cat "$work/program.dl"
  fi
}

while IFS= read -r line; do
  case "$line" in
    "program "*) printf '%s\n' "${line#program }" > "$work/program.dl"; : > "$work/expected" ;;
    "answer "*) printf '%s\n' "${line#answer }" >> "$work/expected" ;;
    end) check ;;
  esac
done < "$corpus"
echo "programs $programs, mismatches $mismatches, refusals $refusals, duplicates $duplicates"
[ "$mismatches" = 0 ] && [ "$duplicates" = 0 ]
