#!/usr/bin/env bash
# Runs one end-to-end case against zeb and compares standard output, standard
# error and exit status byte for byte with the case's expectations.
#
# A case is a folder holding:
#   args             the command-line words after "zeb", one line, split as a
#                    shell splits words (paths relative to the case folder)
#   expected.out     expected standard output   (absent: must be empty)
#   expected.err     expected standard error    (absent: must be empty)
#   expected.status  expected exit status       (absent: 0)
#   stdin            fed to standard input      (absent: /dev/null)
#   filter           optional sed script applied to both outputs before the
#                    comparison (to mask timings)
set -u
zeb=$1
case_dir=$2
bin_dir=$(cd "$(dirname "$zeb")" && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

cd "$case_dir" || exit 2
read -r -a words < args || true
input=/dev/null
[ -f stdin ] && input=stdin
PATH="$bin_dir:$PATH" "$(basename "$zeb")" "${words[@]}" < "$input" > "$work/out" 2> "$work/err"
status=$?

if [ -f filter ]; then
  sed -f filter "$work/out" > "$work/out.f" && mv "$work/out.f" "$work/out"
  sed -f filter "$work/err" > "$work/err.f" && mv "$work/err.f" "$work/err"
fi

fail=0
compare() {  # expected-file actual-file what
  local expected=$1
  [ -f "$expected" ] || expected=/dev/null
  if ! cmp -s "$expected" "$2"; then
    echo "--- $3 differs (expected vs actual):"
    diff <(cat -A "$expected") <(cat -A "$2") | head -40
    fail=1
  fi
}
compare expected.out "$work/out" "standard output"
compare expected.err "$work/err" "standard error"
want=0
[ -f expected.status ] && want=$(cat expected.status)
if [ "$status" != "$want" ]; then
  echo "--- exit status: expected $want, got $status"
  fail=1
fi
exit $fail
