#!/usr/bin/env bash
# Sets up, builds a Release zeb and grounds the example program.
set -e
cd "$(dirname "$0")/.."
bash tools/setup.sh
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DZEB_TESTS=OFF >/dev/null
cmake --build build -j "$(nproc)" >/dev/null
./build/zeb examples/path.dl
