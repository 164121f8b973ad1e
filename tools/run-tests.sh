#!/usr/bin/env bash
# Sets up what is missing, builds zeb, its tools and its tests with
# AddressSanitizer and UndefinedBehaviorSanitizer (in build-asan/), and runs
# every test.
set -e
cd "$(dirname "$0")/.."
# GoogleTest for the unit tests; gringo and clasp (clingo comes with gringo)
# let the differential checks run, which skip themselves without them.
bash tools/setup.sh googletest libgtest-dev gringo clasp
cmake -S . -B build-asan -DCMAKE_BUILD_TYPE=Debug -DZEB_SANITIZE=ON -DZEB_TESTS=ON > /dev/null
cmake --build build-asan -j "$(nproc)"
export ASAN_OPTIONS=detect_leaks=1:abort_on_error=0
export UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1
ctest --test-dir build-asan --output-on-failure -j "$(nproc)"
