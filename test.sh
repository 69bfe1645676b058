#!/usr/bin/env bash
# Installs what is missing and runs every test twice over:
#  1. built with AddressSanitizer and UndefinedBehaviorSanitizer (build-test/): each test case in
#     a process of its own, and each test program once whole, all its cases in order in one
#     process, so that a case which leaves state behind for the next fails too;
#  2. built optimised as ./run.sh builds the game, but with the tests (build-release/): each test
#     program whole, so the build that ships passes the same tests.
# Then a short run of each fuzzing target (their own clang build, in build-fuzz/).
# MURROX_JOBS limits the tests run at once (default: the processor count).
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
murrox_setup xvfb x11-apps  # the real-window test runs the game under Xvfb and grabs it with xwd
jobs="$(murrox_jobs)"
started=$SECONDS

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMURROX_SANITIZE=ON >/dev/null
cmake --build build-test
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
echo "Sanitizer build: every case alone and every test program whole"
ctest --test-dir build-test --output-on-failure -j "$jobs"

cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMURROX_TESTS=ON >/dev/null
cmake --build build-release
echo "Optimised build: every test program whole"
ctest --test-dir build-release --output-on-failure -j "$jobs" -LE case

tools/fuzz/run.sh "${MURROX_FUZZ_SECONDS:-20}"
echo "test.sh: every test passed in $(((SECONDS - started) / 60)) min $(((SECONDS - started) % 60)) s"
