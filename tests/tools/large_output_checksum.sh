#!/usr/bin/env bash
# Grounds the large program of large_program.awk and compares the SHA-256 of
# the whole standard output with a known sum: the numeric output of a large
# program stays byte for byte the same while the grounder's insides change.
# A change of the sum that is meant must be checked by other means (the
# differential checks) before the sum below is replaced.
#   large_output_checksum.sh ZEB
set -u
zeb=$1
here=$(cd "$(dirname "$0")" && pwd)
expected=289bafcdd856760384b260f7ce355961169c6d7f4db7e5e56839bde5711bf921
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
awk -f "$here/large_program.awk" > "$work/large.dl"
"$zeb" -nofinitecheck "$work/large.dl" > "$work/out" 2> "$work/err"
status=$?
if [ "$status" != 0 ] || [ -s "$work/err" ]; then
  echo "zeb failed with status $status:"; head -5 "$work/err"; exit 1
fi
actual=$(sha256sum < "$work/out" | cut -d' ' -f1)
if [ "$actual" != "$expected" ]; then
  echo "output checksum $actual, expected $expected ($(wc -c < "$work/out") bytes)"
  exit 1
fi
