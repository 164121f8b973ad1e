#!/usr/bin/env bash
# Checks that the guide quotes the examples exactly. In the guide, a line
#   <!-- quote: examples/<path> -->
# must be followed by a fenced block (``` lines) whose text is byte for byte
# the file <path> (relative to the repository); a line
#   <!-- command: examples/<folder> -->
# must be followed by a fenced block holding the program the folder's case
# runs ("zeb", or the name in its "tool" file), a blank and its args.
#
# usage: check_guide.sh guide.md
set -u
guide=$1
repo=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# Splits the guide into one file per marked block: kind, path and text.
awk -v dir="$work" '
  match($0, /^<!-- (quote|command): [^ ]+ -->$/) {
    split($0, w, " "); kind = substr(w[2], 1, length(w[2]) - 1); path = w[3]
    n++; pending = 1; next
  }
  pending && /^```/ { pending = 0; inside = 1; file = dir "/" n; print kind " " path > (dir "/list"); printf "" > file; next }
  inside && /^```$/ { inside = 0; close(file); next }
  inside { print > file }
' "$guide"

[ -f "$work/list" ] || { echo "no marked blocks in $guide"; exit 1; }
fail=0
n=0
while read -r kind path; do
  n=$((n + 1))
  if [ "$kind" = quote ]; then
    expected="$repo/$path"
  else
    expected="$work/$n.command"
    program=zeb
    [ -f "$repo/$path/tool" ] && program=$(cat "$repo/$path/tool")
    { printf '%s ' "$program"; cat "$repo/$path/args"; } > "$expected" 2>/dev/null
  fi
  if [ ! -f "$expected" ] || ! cmp -s "$expected" "$work/$n"; then
    echo "--- block $n ($kind $path) differs from the example (expected vs guide):"
    diff <(cat -A "$expected" 2>/dev/null) <(cat -A "$work/$n") | head -20
    fail=1
  fi
done < "$work/list"
echo "$n blocks checked"
exit $fail
