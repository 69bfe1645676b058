#!/usr/bin/env bash
# The game in a real window: the SDL host on an X server in memory (Xvfb) at 640 x 480 x 24, with
# SDL's dummy audio driver. The screen is grabbed with xwd about 1 s and about 4 s after the log
# line "init cursors" (written just before the maker's splash), into OUT/splash1.xwd and
# OUT/splash4.xwd, and about 10 s and about 20 s after the game loop started, into
# OUT/grab10.xwd and OUT/grab20.xwd; then Ctrl+C (SIGINT) ends the game and the script exits with
# the game's status.
#
#     scripts/xvfb_shots.sh [OUT]        # OUT defaults to xvfb-shots/
#
# By default the game is started through ./run.sh, which builds it first and writes MRXLOG.TXT
# in the repository root. MURROX_GAME names a built program to start instead, in the current
# folder (the tests start their own build on their own install this way).
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/scripts/setup.sh"
murrox_setup xvfb x11-apps

out="${1:-xvfb-shots}"
mkdir -p "$out"
if [ -n "${MURROX_GAME:-}" ]; then
    game=("$MURROX_GAME")
    log="$PWD/MRXLOG.TXT"
else
    game=("$repo/run.sh")
    log="$repo/MRXLOG.TXT"
fi

# A display number no other X server holds.
display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 640x480x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
game_pid=""
cleanup() {
    [ -n "$game_pid" ] && kill -INT "$game_pid" 2>/dev/null || true
    kill "$xvfb" 2>/dev/null || true
    wait "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
for _ in $(seq 100); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.1
done

rm -f "$log"
DISPLAY=":$display" MURROX_HOST=sdl SDL_AUDIODRIVER=dummy "${game[@]}" &
game_pid=$!

# Waits for a line of the log while the game runs (a build by run.sh comes before it).
await_log() {
    until grep -q "$1" "$log" 2>/dev/null; do
        if ! kill -0 "$game_pid" 2>/dev/null; then
            echo "xvfb_shots: the game ended before \"$2\"" >&2
            wait "$game_pid" || true
            exit 1
        fi
        sleep 0.05
    done
}

# The splash begins right after the cursors are loaded.
await_log "init cursors" "init cursors"
sleep 1
xwd -root -silent -display ":$display" -out "$out/splash1.xwd"
sleep 3
xwd -root -silent -display ":$display" -out "$out/splash4.xwd"

# The game loop's start is the moment the flight begins.
await_log "game loop\.\.\." "game loop..."
sleep 10
xwd -root -silent -display ":$display" -out "$out/grab10.xwd"
sleep 10
xwd -root -silent -display ":$display" -out "$out/grab20.xwd"

kill -INT "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
echo "xvfb_shots: $out/splash1.xwd, $out/splash4.xwd, $out/grab10.xwd and $out/grab20.xwd; the game ended with status $status"
exit "$status"
