#!/usr/bin/env bash
# Fails when a function name has two definitions with different bodies in the given static
# libraries: a strong definition beside an inline (weak) one, which the linker silently prefers
# in some builds and not in others. With --sizes (for unoptimised builds, where one body always
# compiles to one size) also two inline definitions of the project's own of different sizes;
# the standard library's instantiations are left out, their sizes vary with where they are
# compiled.
set -euo pipefail
sizes=0
if [ "${1:-}" = "--sizes" ]; then
    sizes=1
    shift
fi
if [ $# -eq 0 ]; then
    echo "usage: $0 [--sizes] LIBRARY.a..." >&2
    exit 2
fi
found=$(for lib in "$@"; do nm -S --defined-only -A "$lib"; done | awk -v sizes="$sizes" '
    NF == 4 && ($3 == "T" || $3 == "W") {
        name = $4
        object = $1
        sub(/:[0-9a-f]+$/, "", object)  # nm -A puts the object before the address
        if (!(name in type)) { type[name] = $3; size[name] = $2; where[name] = object; next }
        own = name !~ /^_Z(N|NK)?(St|9__gnu_cxx)/
        if (type[name] != $3 || (sizes && own && $3 == "W" && size[name] != $2))
            clash[name] = where[name] " (" type[name] ") and " object " (" $3 ")"
    }
    END { for (name in clash) print name "\t" clash[name] }')
if [ -n "$found" ]; then
    echo "names with two different definitions:"
    echo "$found" | c++filt
    exit 1
fi
echo "one definition per name in $# libraries"
