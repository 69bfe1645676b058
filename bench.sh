#!/usr/bin/env bash
# Installs what is missing, builds the benchmarks optimised and runs them.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
murrox_setup libosmesa6-dev

cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DMURROX_TESTS=OFF -DMURROX_BENCH=ON >/dev/null
cmake --build build-bench
for b in build-bench/bench/bench_*; do
    [ -x "$b" ] && "$b" "$@"
done
