#!/usr/bin/env bash
# The command panel played with the mouse in a real window: the skirmish ("/SSkirmish") on the SDL
# host under Xvfb at 640 x 480 x 24 with SDL's dummy audio. Once the game loop has run for 4 s
# (the first two-second refresh shows the units), xdotool drags a box from (X0, Y0) to (X1, Y1)
# and the screen is grabbed into OUT/group.xwd; then it clicks the move button (the grid's
# first, at (138, 422) to (161, 445)) and the ground at (GX, GY), and grabs OUT/moved.xwd 4 s
# later. Ctrl+C (SIGINT) ends the game and the script exits with the game's status.
#
#     scripts/xvfb_panel.sh [OUT [X0 Y0 X1 Y1 GX GY]]   # OUT defaults to xvfb-panel/
#
# The default box and ground point suit the skirmish's start camera: the box takes the Mutants in
# view, the point lies on the plain ahead of them. By default the game is started through
# ./run.sh, which builds it first and writes MRXLOG.TXT in the repository root; MURROX_GAME names
# a built program to start instead, in the current folder.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/scripts/setup.sh"
murrox_setup xvfb x11-apps xdotool

out="${1:-xvfb-panel}"
box=("${2:-4}" "${3:-62}" "${4:-514}" "${5:-384}")
ground=("${6:-320}" "${7:-200}")
mkdir -p "$out"
if [ -n "${MURROX_GAME:-}" ]; then
    game=("$MURROX_GAME" /SSkirmish)
    log="$PWD/MRXLOG.TXT"
else
    game=("$repo/run.sh" /SSkirmish)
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
            echo "xvfb_panel: the game ended before \"$2\"" >&2
            wait "$game_pid" || true
            exit 1
        fi
        sleep 0.05
    done
}
# The mouse, in steps a frame or more apart so the game sees each one.
pointer() { DISPLAY=":$display" xdotool "$@"; sleep 0.3; }

await_log "game loop\.\.\." "game loop..."
sleep 4
pointer mousemove "${box[0]}" "${box[1]}"
pointer mousedown 1
pointer mousemove $((box[0] + 10)) $((box[1] + 10))
pointer mousemove $(((box[0] + box[2]) / 2)) $(((box[1] + box[3]) / 2))
pointer mousemove "${box[2]}" "${box[3]}"
pointer mouseup 1
pointer mousemove 320 240
sleep 1
xwd -root -silent -display ":$display" -out "$out/group.xwd"

pointer mousemove 150 434
pointer mousedown 1
pointer mouseup 1
pointer mousemove "${ground[0]}" "${ground[1]}"
pointer mousedown 1
pointer mouseup 1
pointer mousemove 320 240
sleep 4
xwd -root -silent -display ":$display" -out "$out/moved.xwd"

kill -INT "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
echo "xvfb_panel: $out/group.xwd and $out/moved.xwd; the game ended with status $status"
exit "$status"
