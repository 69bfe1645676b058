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

script=xvfb_shots
source "$repo/scripts/xvfb_game.sh"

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
