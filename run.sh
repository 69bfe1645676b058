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

# The installer's part: the game finds its data through "appPath" in its profile (an INI file,
# texts in double quotes). Written when it is missing or empty, or when the folder it names holds
# no level catalogue (a clone that was moved or removed); an install folder set before is kept.
murrox_profile="${MURROX_PROFILE:-${XDG_CONFIG_HOME:-$HOME/.config}/KELDO Technologies, Inc./MURROX.ini}"
murrox_apppath="$(sed -n 's/^[[:space:]]*[aA][pP][pP][pP][aA][tT][hH][[:space:]]*=[[:space:]]*"\(.*\)"[[:space:]]*\r\{0,1\}$/\1/p' \
    "$murrox_profile" 2>/dev/null | head -n 1 || true)"
if [ -z "$murrox_apppath" ] || [ ! -f "$murrox_apppath/qlc/init.qlc" ]; then
    mkdir -p "$(dirname "$murrox_profile")"
    install_dir="$PWD/build/install"
    install_dir="${install_dir//\\/\\\\}"
    install_dir="${install_dir//\"/\\\"}"
    touch "$murrox_profile"
    MURROX_APPLINE="appPath=\"$install_dir\"" awk '
        BEGIN { line = ENVIRON["MURROX_APPLINE"]; done = 0 }
        { sub(/\r$/, "") }
        tolower($0) ~ /^[ \t]*apppath[ \t]*=/ { next }
        { print $0 "\r" }
        !done && tolower($0) ~ /^[ \t]*\[general\]/ { print line "\r"; done = 1 }
        END { if (!done) { print "[General]\r"; print line "\r" } }
    ' "$murrox_profile" > "$murrox_profile.tmp" && mv "$murrox_profile.tmp" "$murrox_profile"
fi

if [ -z "${MURROX_HOST:-}" ] && [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
    export MURROX_HOST=null
fi
# The CD drive's disc: the install folder's track files.
export MURROX_CD="${MURROX_CD:-$PWD/build/install/cd}"
if [ "${MURROX_HOST:-}" = "null" ]; then
    export MURROX_FRAMES="${MURROX_FRAMES:-300}"
    export MURROX_SCREENSHOT="${MURROX_SCREENSHOT:-MRXSHOT.png}"
fi
exec ./build/murrox "$@"
