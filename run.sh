#!/usr/bin/env bash
# Installs what is missing, builds the game and starts it from the repository root (the log,
# MRXLOG.TXT, lands here). With a display the game opens its window; without one it runs on the
# headless host for a few hundred frames and leaves its log behind.
set -euo pipefail
cd "$(dirname "$0")"
source scripts/setup.sh
murrox_setup

cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DMURROX_TESTS=OFF >/dev/null
cmake --build build

# The installer's part: the game finds its data through "appPath" of [General] in its profile.
# Written there when it is missing or names no folder with a level catalogue (a clone that was
# moved or removed); an install folder set before is kept, and so is the rest of the file.
murrox_profile="${MURROX_PROFILE:-${XDG_CONFIG_HOME:-$HOME/.config}/KELDO Technologies, Inc./MURROX.ini}"
scripts/profile_apppath.sh "$murrox_profile" "$PWD/build/install"

if [ -z "${MURROX_HOST:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export MURROX_HOST=null
fi
# The CD drive's disc: the install folder's track files.
export MURROX_CD="${MURROX_CD:-$PWD/build/install/cd}"
if [ "${MURROX_HOST:-}" = "null" ]; then
    export MURROX_FRAMES="${MURROX_FRAMES:-620}"
    export MURROX_SCREENSHOT="${MURROX_SCREENSHOT:-MRXSHOT.png}"
fi
exec ./build/murrox "$@"
