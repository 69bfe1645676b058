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
# moved or removed), or with --use-this-install; an install folder set before is kept otherwise,
# and so is the rest of the file. A run always plays this checkout's install: when the profile
# names another, it says so and MURROX_INSTALL stands in for appPath for this run only.
murrox_profile="${MURROX_PROFILE:-${XDG_CONFIG_HOME:-$HOME/.config}/KELDO Technologies, Inc./MURROX.ini}"
murrox_install="$PWD/build/install"
if [ "${1:-}" = "--use-this-install" ]; then
    shift
    scripts/profile_apppath.sh --force "$murrox_profile" "$murrox_install"
else
    scripts/profile_apppath.sh "$murrox_profile" "$murrox_install"
fi
murrox_chosen="$(scripts/profile_apppath.sh --get "$murrox_profile")"
if [ -z "${MURROX_INSTALL:-}" ] && [ "$(realpath -m -- "$murrox_chosen")" != "$(realpath -m -- "$murrox_install")" ]; then
    echo "run.sh: the profile's appPath names $murrox_chosen; this run plays $murrox_install" \
        "(./run.sh --use-this-install makes it the profile's)"
    export MURROX_INSTALL="$murrox_install"
fi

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
