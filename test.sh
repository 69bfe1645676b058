#!/usr/bin/env bash
# Installs what is missing, builds everything with AddressSanitizer and UndefinedBehaviorSanitizer
# and runs every test.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
murrox_setup xvfb x11-apps  # the real-window test runs the game under Xvfb and grabs it with xwd

cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMURROX_SANITIZE=ON >/dev/null
cmake --build build-test
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
ctest --test-dir build-test --output-on-failure -j "$(murrox_jobs)"

# A short run of the archive readers' fuzzing target (its own clang build, in build-fuzz/).
tools/fuzz/run.sh "${MURROX_FUZZ_SECONDS:-20}"
