# Installs the Debian packages the project needs that are missing (only those), so the scripts
# work on a fresh Debian 12 machine. Sourced by run.sh, test.sh and bench.sh.

MURROX_PACKAGES=(cmake ninja-build pkg-config g++ clang libclang-rt-14-dev libgtest-dev libgmock-dev
    libbenchmark-dev libsdl2-dev libfreetype-dev libfontconfig-dev fonts-liberation2 fonts-dejavu-core
    libimgui-dev libstb-dev)

murrox_setup() {
    local missing=()
    local p
    for p in "${MURROX_PACKAGES[@]}" "$@"; do
        if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
            missing+=("$p")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0
    echo "Installing: ${missing[*]}"
    local sudo=""
    if [ "$(id -u)" -ne 0 ]; then
        if command -v sudo >/dev/null 2>&1; then
            sudo="sudo"
        else
            echo "These packages are missing and this user cannot install them: ${missing[*]}" >&2
            return 1
        fi
    fi
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get update -q
    $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends "${missing[@]}"
}

# The number of jobs at once: MURROX_JOBS, else the processor count.
murrox_jobs() { echo "${MURROX_JOBS:-$(nproc 2>/dev/null || echo 4)}"; }
