#!/usr/bin/env bash
# Sets up, builds zeb and its tests with AddressSanitizer and
# UndefinedBehaviorSanitizer, and runs every test.
set -e
cd "$(dirname "$0")/.."
# gringo and clasp (clingo comes with gringo) let the differential checks run;
# without them those checks skip themselves.
bash tools/setup.sh gringo clasp
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZEB_SANITIZE=ON >/dev/null
cmake --build build-asan -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
