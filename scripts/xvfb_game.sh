# What the real-window scripts share, sourced by them once `game` (the command line), `log` (the
# log file the game writes) and `script` (the name for messages) are set: an X server in memory on
# a free display, the game started on it with the SDL host and SDL's dummy audio, a trap that ends
# both, and await_log.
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
            echo "$script: the game ended before \"$2\"" >&2
            wait "$game_pid" || true
            exit 1
        fi
        sleep 0.05
    done
}
