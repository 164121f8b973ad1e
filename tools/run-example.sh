#!/usr/bin/env bash
# Sets up, builds a Release zeb and grounds the first example program of the guide.
set -e
cd "$(dirname "$0")/.."
bash tools/setup.sh
log=$(mktemp)
if ! { cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF && cmake --build build -j "$(nproc)"; } >"$log" 2>&1; then
  cat "$log"
  exit 1
fi
rm -f "$log"
./build/zeb examples/path/path.dl
