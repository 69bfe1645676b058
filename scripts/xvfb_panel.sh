#!/usr/bin/env bash
# The command panel played with the mouse in a real window: the skirmish ("/SSkirmish") on the SDL
# host under Xvfb at 640 x 480 x 24 with SDL's dummy audio. Once the game loop has run for 4 s
# (the first two-second refresh shows the units), xdotool drags a box from (X0, Y0) to (X1, Y1)
# and the screen is grabbed into OUT/group.xwd; then it clicks the move button (the grid's
# first, at (138, 422) to (161, 445)) and the ground at (GX, GY), and grabs OUT/moved.xwd 4 s
# later.
#
# Then the Cloning Plant: a right click lets the army go, a Shift-click on the minimap at (MX, MY)
# takes the camera there (its bearing kept, just over the ground), the camera keys are held as
# HOLDS says (KEY:MS, each an xdotool key name held that many milliseconds, one after the other),
# and the script clicks the plant at (PX, PY), the clone button at (CX, CY), the Wizard's icon in
# the clone list at (WX, WY) and create at (RX, RY). OUT/cloning1.xwd is grabbed 1 s later and
# OUT/cloning2.xwd 2 s after that, so the clone's progress bar grows between the two.
# Ctrl+C (SIGINT) ends the game and the script exits with the game's status.
#
#     scripts/xvfb_panel.sh [OUT [X0 Y0 X1 Y1 GX GY [MX MY PX PY CX CY WX WY RX RY [HOLDS...]]]]
#
# OUT defaults to xvfb-panel/. The defaults suit the skirmish's start camera: the box takes the
# army in view, the point lies on the plain well ahead of it; the minimap's point lies behind the
# plant (which stands behind the start camera) along the camera's bearing, and the up key, held a
# second, raises the camera until the plant stands in the middle of the view. The camera moves by
# real time, so the hold carries over from a run at any frame rate; the minimap's jump does not
# depend on it at all. By default the game is started through ./run.sh, which builds it first
# and writes MRXLOG.TXT in the repository root; MURROX_GAME names a built program to start
# instead, in the current folder.
set -euo pipefail
repo="$(cd "$(dirname "$0")/.." && pwd)"
source "$repo/scripts/setup.sh"
murrox_setup xvfb x11-apps xdotool

out="${1:-xvfb-panel}"
box=("${2:-4}" "${3:-62}" "${4:-514}" "${5:-384}")
ground=("${6:-320}" "${7:-100}")
minimap=("${8:-545}" "${9:-379}")
plant=("${10:-310}" "${11:-180}")
clone=("${12:-149}" "${13:-433}")
wizard=("${14:-149}" "${15:-459}")
create=("${16:-214}" "${17:-400}")
holds=(w:1000)
[ $# -gt 17 ] && holds=("${@:18}")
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
pointer() { DISPLAY=":$display" xdotool "$@"; sleep 0.2; }
# A click of that button at (X, Y), the pointer then back in the middle of the view.
click() {
    pointer mousemove "$2" "$3"
    pointer mousedown "$1"
    pointer mouseup "$1"
    pointer mousemove 320 200
}
# A click on the minimap at (X, Y). The camera's jump there counts as a view changed from outside
# the camera keys, so that frame steers the camera by the pointer's distance from the screen's
# centre, and the minimap puts the pointer back on its point: a turn as large as the frame is
# long. With Shift held the same distance only slides the camera sideways, by about a unit.
jump() {
    pointer mousemove "$1" "$2"
    DISPLAY=":$display" xdotool keydown shift
    sleep 0.3
    DISPLAY=":$display" xdotool mousedown 1 mouseup 1 mousemove 320 240
    sleep 0.3
    DISPLAY=":$display" xdotool keyup shift
    sleep 0.2
}
# Each KEY:MS held for MS milliseconds, a short pause between two.
hold_keys() {
    local h
    for h in "$@"; do
        DISPLAY=":$display" xdotool keydown "${h%%:*}"
        sleep "$(printf '%d.%03d' $((${h##*:} / 1000)) $((${h##*:} % 1000)))"
        DISPLAY=":$display" xdotool keyup "${h%%:*}"
        sleep 0.1
    done
}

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

click 1 150 434
click 1 "${ground[0]}" "${ground[1]}"
sleep 4
xwd -root -silent -display ":$display" -out "$out/moved.xwd"

click 3 320 200
jump "${minimap[0]}" "${minimap[1]}"
hold_keys "${holds[@]}"
click 1 "${plant[0]}" "${plant[1]}"
click 1 "${clone[0]}" "${clone[1]}"
click 1 "${wizard[0]}" "${wizard[1]}"
click 1 "${create[0]}" "${create[1]}"
sleep 1
xwd -root -silent -display ":$display" -out "$out/cloning1.xwd"
sleep 2
xwd -root -silent -display ":$display" -out "$out/cloning2.xwd"

kill -INT "$game_pid"
status=0
wait "$game_pid" || status=$?
game_pid=""
echo "xvfb_panel: $out/group.xwd, moved.xwd, cloning1.xwd and cloning2.xwd; the game ended with status $status"
exit "$status"
