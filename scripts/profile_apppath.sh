#!/usr/bin/env bash
# The installer's part of run.sh: makes "appPath" of section [General] in the game's profile name
# an install folder.   Usage: profile_apppath.sh [--force] PROFILE INSTALL_DIR
#                             profile_apppath.sh --get PROFILE     (prints the appPath the game reads)
#
# The profile is an INI file with texts in double quotes (\\ and \" inside); section and value
# names match without regard to case, and the first appPath of [General] is the one the game
# reads. When that names a folder holding the level catalogue (qlc/init.qlc), the file is left
# as it is. Otherwise appPath=INSTALL_DIR is written right after the first [General] line (a
# [General] section is added at the end when there is none), the old appPath lines of [General]
# go, and every other line stays as it was, appPath in other sections included. Lines end in
# CR LF once written; NUL bytes, which are no text, are dropped as the game's reader drops them.
# With --force INSTALL_DIR is written whatever appPath named before.
set -euo pipefail

mode=""
case "${1:-}" in --force | --get) mode="$1"; shift ;; esac
profile="$1"
install_dir="${2:-}"

# The section name of a "[name]" line, trimmed and in lower case.
awk_section='
function section_of(line,   s) {
    s = line
    sub(/^[ \t]*\[/, "", s)
    sub(/\].*$/, "", s)
    gsub(/^[ \t]+|[ \t]+$/, "", s)
    return tolower(s)
}
function is_apppath(line) { return tolower(line) ~ /^[ \t]*apppath[ \t]*=/ }
{ sub(/\r$/, "") }
'

# The value of the first appPath of [General], unquoted as the game reads it; nothing when none.
current_apppath() {
    [ -f "$profile" ] || return 0
    tr -d '\000' <"$profile" | awk "$awk_section"'
        function unquote(v,   s, i, c, n) {
            s = ""
            for (i = 2; i < length(v); i++) {
                c = substr(v, i, 1)
                if (c == "\\" && i + 1 < length(v)) {
                    n = substr(v, ++i, 1)
                    c = n == "n" ? "\n" : n == "r" ? "\r" : n
                }
                s = s c
            }
            return s
        }
        /^[ \t]*\[/ { general = section_of($0) == "general"; next }
        general && is_apppath($0) {
            v = $0
            sub(/^[^=]*=/, "", v)
            gsub(/^[ \t]+|[ \t]+$/, "", v)
            if (length(v) >= 2 && substr(v, 1, 1) == "\"" && substr(v, length(v), 1) == "\"") v = unquote(v)
            printf "%s", v
            exit
        }'
}

current="$(current_apppath)"
if [ "$mode" = "--get" ]; then
    printf '%s\n' "$current"
    exit 0
fi
if [ "$mode" != "--force" ] && [ -n "$current" ] && [ -f "$current/qlc/init.qlc" ]; then
    exit 0
fi

# The folder as a quoted text of the profile.
quoted="${install_dir//\\/\\\\}"
quoted="${quoted//\"/\\\"}"
quoted="${quoted//$'\n'/\\n}"
quoted="${quoted//$'\r'/\\r}"

mkdir -p "$(dirname "$profile")"
temp="$profile.tmp.$$"
trap 'rm -f "$temp"' EXIT
{ [ -f "$profile" ] && tr -d '\000' <"$profile"; true; } |
    MURROX_APPLINE="appPath=\"$quoted\"" awk "$awk_section"'
        BEGIN { line = ENVIRON["MURROX_APPLINE"]; done = 0 }
        /^[ \t]*\[/ {
            general = section_of($0) == "general"
            print $0 "\r"
            if (general && !done) { print line "\r"; done = 1 }
            next
        }
        general && is_apppath($0) { next }
        { print $0 "\r" }
        END { if (!done) { print "[General]\r"; print line "\r" } }
    ' >"$temp"
mv "$temp" "$profile"
