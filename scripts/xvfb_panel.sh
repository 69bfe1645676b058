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
# The default box and ground point suit the skirmish's start camera: the box takes the army in
# view, the point lies on the plain well ahead of it. By default the game is started through
# ./run.sh, which builds it first and writes MRXLOG.TXT in the repository root; MURROX_GAME names
# a built program to start instead, in the current folder.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/scripts/setup.sh"
murrox_setup xvfb x11-apps xdotool

out="${1:-xvfb-panel}"
box=("${2:-4}" "${3:-62}" "${4:-514}" "${5:-384}")
ground=("${6:-320}" "${7:-100}")
mkdir -p "$out"
if [ -n "${MURROX_GAME:-}" ]; then
    game=("$MURROX_GAME" /SSkirmish)
    log="$PWD/MRXLOG.TXT"
else
    game=("$repo/run.sh" /SSkirmish)
    log="$repo/MRXLOG.TXT"
fi

script=xvfb_panel
source "$repo/scripts/xvfb_game.sh"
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
