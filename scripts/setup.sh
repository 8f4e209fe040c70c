# Sourced by the play and test commands: installs the Debian packages that are
# missing, and only those, then gives the build folder.
#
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

    local sudo=()
    if [ "$(id -u)" -ne 0 ]; then
        command -v sudo >/dev/null || { echo "Missing packages: ${missing[*]} (run as root or install sudo)" >&2; return 1; }
        sudo=(sudo)
    fi
    echo "Installing: ${missing[*]}"
    "${sudo[@]}" apt-get update -qq
    DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

# What building and playing need: the compiler, CMake, Qt, and the faces the
# board's fonts map to.
VILP_BUILD_PACKAGES=(g++ make cmake qt6-base-dev fonts-ebgaramond fonts-dejavu-core)
# What the tests add: a real X server for the few that need one, the checkers
# of the desktop entry, metainfo and man page, and the Debian packaging tools.
VILP_TEST_PACKAGES=(xvfb xauth desktop-file-utils appstream groff-base dpkg-dev)

vilp_root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
