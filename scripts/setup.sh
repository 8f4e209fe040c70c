# Sourced by the play, test and bench commands. What the game needs is listed
# once, in debian/control: the build dependencies, those only the tests need
# marked <!nocheck>, and the binary package's Depends and Recommends. These
# functions install what is missing from there, and only that, so a ready
# machine installs nothing and needs no network.

vilp_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
vilp_control=$vilp_root/debian/control

# Runs a command as root, through sudo when needed.
vilp_as_root() {
    if [ "$(id -u)" -eq 0 ]; then
        DEBIAN_FRONTEND=noninteractive "$@"
    elif command -v sudo >/dev/null; then
        sudo DEBIAN_FRONTEND=noninteractive "$@"
    else
        echo "Cannot run '$*': run as root or install sudo" >&2
        return 1
    fi
}

# The package lists are fetched once per run, and only when something is
# missing: a fresh machine has none yet.
vilp_lists_fresh=
vilp_update_lists() {
    [ -n "$vilp_lists_fresh" ] && return 0
    vilp_as_root apt-get update -qq
    vilp_lists_fresh=1
}

#   vilp_install PACKAGE...
vilp_install() {
    local missing=()
    local package
    for package in "$@"; do
        if [ "$(dpkg-query -W -f='${db:Status-Status}' "$package" 2>/dev/null)" != installed ]; then
            missing+=("$package")
        fi
    done
    [ ${#missing[@]} -eq 0 ] && return 0

    echo "Installing: ${missing[*]}"
    vilp_update_lists
    vilp_as_root apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# Installs the build dependencies that are missing for a build with the given
# build profiles (comma-separated; none means a build with its tests).
#
#   vilp_install_build_deps [PROFILES]
vilp_install_build_deps() {
    local profiles=()
    [ -n "${1:-}" ] && profiles=(-P "$1")
    # dpkg-dev comes with the compiler (build-essential), but not everywhere.
    command -v dpkg-checkbuilddeps >/dev/null || vilp_install dpkg-dev
    dpkg-checkbuilddeps "${profiles[@]}" "$vilp_control" 2>/dev/null && return 0

    echo "Installing the build dependencies in debian/control${1:+ for the build profiles $1}"
    vilp_update_lists
    vilp_as_root apt-get build-dep -y -qq --no-install-recommends "${profiles[@]}" "$vilp_root/"
    # A dependency apt could not satisfy must stop here, not in the build.
    dpkg-checkbuilddeps "${profiles[@]}" "$vilp_control"
}

# Prints the real package names the game's package depends on or recommends,
# one a line: what running the game needs beside what building it needs.
vilp_runtime_packages() {
    awk '
        /^#/ { next }
        /^$/ { binary = 0; field = ""; next }
        /^Package:/ { binary = 1 }
        /^[^ \t]/ { field = $0; sub(/:.*/, "", field); value = $0; sub(/^[^:]*:/, "", value) }
        /^[ \t]/ { value = $0 }
        binary && (field == "Depends" || field == "Recommends") { print value }
    ' "$vilp_control" |
        tr ',' '\n' |
        sed -e 's/|.*//' -e 's/[(<[].*//' -e 's/[[:space:]]//g' |
        grep -v -e '^$' -e '^\$'
}
