#!/usr/bin/env bash
# The soak: the computer on both sides of the skirmish for a long headless run (the game's own
# computer player against the autopilot of the local player), first with the optimised runner
# over 100,000 frames (the frames per second of the simulation, the peak resident memory, the
# objects alive and the peak count of each pool), then with the sanitized runner over 20,000
# frames, which must end without a crash, a leak or a sanitizer report; last, a run of 2,000
# frames with and without the raster skip, whose dumps must be equal. Not part of ./test.sh.
#   scripts/soak.sh [--level NAME] [--frames N] [--sanitized-frames N]
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/setup.sh
murrox_setup

level=SKIRMISH
frames=100000
sanitized_frames=20000
while [ $# -gt 0 ]; do
    case "$1" in
        --level) level="$2"; shift 2 ;;
        --frames) frames="$2"; shift 2 ;;
        --sanitized-frames) sanitized_frames="$2"; shift 2 ;;
        *) echo "usage: scripts/soak.sh [--level NAME] [--frames N] [--sanitized-frames N]" >&2; exit 2 ;;
    esac
done

# The two builds that ./test.sh makes: optimised with the tests, and with the sanitizers.
cmake -S . -B build-release -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMURROX_TESTS=ON >/dev/null
cmake --build build-release --target skirmish_run
cmake -S . -B build-test -G Ninja -DCMAKE_BUILD_TYPE=Debug -DMURROX_SANITIZE=ON >/dev/null
cmake --build build-test --target skirmish_run

work="$(mktemp -d "${TMPDIR:-/tmp}/murrox-soak-XXXXXX")"
trap 'rm -rf "$work"' EXIT
# Each run plays on a copy of the tree in a folder of its own (its log lands there).
soak_run() {
    local build="$1" name="$2"
    shift 2
    mkdir -p "$work/$name"
    cp -r "$build/install" "$work/$name/install"
    (cd "$work/$name" && "$OLDPWD/$build/tests/skirmish_run" --install "$work/$name/install" --level "$level" \
        --dump "$work/$name/dump.txt" "$@")
}

echo "soak: optimised, $frames frames"
soak_run build-release optimised --autopilot --raster-skip --frames "$frames" --report

echo "soak: sanitized, $sanitized_frames frames"
ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}" \
UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}" \
    soak_run build-test sanitized --autopilot --raster-skip --frames "$sanitized_frames" --report

echo "soak: 2000 frames with and without the raster skip"
soak_run build-release drawn --autopilot --frames 2000 >/dev/null
soak_run build-release skipped --autopilot --raster-skip --frames 2000 >/dev/null
if ! cmp -s "$work/drawn/dump.txt" "$work/skipped/dump.txt"; then
    echo "soak: the dumps with and without the raster skip differ" >&2
    exit 1
fi
echo "soak: the dumps with and without the raster skip are equal"
