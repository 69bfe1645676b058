#!/usr/bin/env bash
# Builds the fuzzing targets of the archive readers, of the object-file reader, of the level's
# program script and of the level file with clang and libFuzzer, apart from the game's g++ build, and runs each for the
# given number of seconds (default 30) under AddressSanitizer and UndefinedBehaviorSanitizer.
# Further arguments go to libFuzzer (e.g. -jobs=8 -workers=8; the workers' logs land in
# build-fuzz/logs/<target>/). A crash leaves its input in build-fuzz/ and makes the script fail.
set -euo pipefail
root="$(cd "$(dirname "$0")/../.." && pwd)"
seconds="${1:-30}"
shift || true
build="${MURROX_FUZZ_BUILD:-$root/build-fuzz}"

cmake -S "$root/tools/fuzz" -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ >/dev/null
cmake --build "$build"
build="$(cd "$build" && pwd)"  # the targets run in folders of their own

rm -rf "$build/seeds" "$build/ox-seeds" "$build/script-seeds" "$build/level-seeds"
mkdir -p "$build/seeds" "$build/corpus" "$build/ox-seeds" "$build/ox-corpus" "$build/script-seeds" "$build/script-corpus" \
    "$build/level-seeds" "$build/level-corpus"
"$build/make_fuzz_seeds" "$build/seeds" "$build/ox-seeds" "$build/script-seeds"
"$build/make_level_seeds" "$build/level-seeds" "$root/data"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# Runs one target on its corpus and seeds. libFuzzer writes the worker logs of -jobs (fuzz-N.log)
# into the working folder, so each target works in a folder of its own: build-fuzz/logs/<target>/.
fuzz() {
    local target="$1" max_len="$2" corpus="$3" seeds="$4"
    shift 4
    mkdir -p "$build/logs/$target"
    (cd "$build/logs/$target" &&
        "$build/$target" -max_total_time="$seconds" -timeout=10 -max_len="$max_len" -print_final_stats=1 \
            -artifact_prefix="$build/" "$@" "$corpus" "$seeds")
}

echo "Fuzzing the archive readers for ${seconds} s"
fuzz fuzz_archive 16384 "$build/corpus" "$build/seeds" "$@"
echo "Fuzzing the object-file reader for ${seconds} s"
fuzz fuzz_object_file 65536 "$build/ox-corpus" "$build/ox-seeds" "$@"
echo "Fuzzing the level's program script for ${seconds} s"
fuzz fuzz_script 2048 "$build/script-corpus" "$build/script-seeds" "$@"
echo "Fuzzing the level file for ${seconds} s"
fuzz fuzz_level 1048576 "$build/level-corpus" "$build/level-seeds" -dict="$root/tools/fuzz/level.dict" "$@"
