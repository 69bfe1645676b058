#!/usr/bin/env bash
# Builds the fuzzing targets of the archive readers and of the object-file reader with clang and
# libFuzzer, apart from the game's g++ build, and runs each for the given number of seconds
# (default 30) under AddressSanitizer and UndefinedBehaviorSanitizer. Further arguments go to
# libFuzzer (e.g. -jobs=8 -workers=8). A crash leaves its input in build-fuzz/ and makes the
# script fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-30}"
shift || true
build="${MURROX_FUZZ_BUILD:-$root/build-fuzz}"

cmake -S "$root/tools/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"

rm -rf "$build/seeds" "$build/ox-seeds"
mkdir -p "$build/seeds" "$build/corpus" "$build/ox-seeds" "$build/ox-corpus"
"$build/make_fuzz_seeds" "$build/seeds" "$build/ox-seeds"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
cd "$build"  # libFuzzer's worker logs land here
echo "Fuzzing the archive readers for ${seconds} s"
"$build/fuzz_archive" -max_total_time="$seconds" -timeout=10 -max_len=16384 -print_final_stats=1 \
    -artifact_prefix="$build/" "$@" "$build/corpus" "$build/seeds"
echo "Fuzzing the object-file reader for ${seconds} s"
"$build/fuzz_object_file" -max_total_time="$seconds" -timeout=10 -max_len=65536 -print_final_stats=1 \
    -artifact_prefix="$build/" "$@" "$build/ox-corpus" "$build/ox-seeds"
