#!/usr/bin/env bash
# Sets up what is missing, builds zeb and its tools (Release, in
# build-release/) and shows the first example of the guide: its ground
# program, then its answer sets.
set -e
cd "$(dirname "$0")/.."
bash tools/setup.sh
log=$(mktemp)
trap 'rm -f "$log"' EXIT
if ! { cmake -S . -B build-release -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF &&
       cmake --build build-release -j "$(nproc)"; } > "$log" 2>&1; then
  cat "$log"
  exit 1
fi
example=examples/disjunction/colour.dl
echo "The ground program, from build-release/zeb $example:"
build-release/zeb "$example"
echo
echo "Its answer sets, from build-release/zeb_solve $example:"
build-release/zeb_solve "$example"
