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

# Runs apt-get COMMAND (install, build-dep) with its arguments, but never
# where it would remove a package: a desktop's own packages stay, whatever a
# test wants. apt's answer is asked first (-s, which needs no root), and a
# removal stops it with one line naming the package wanted and the one it
# would remove; --no-remove holds the real run to the same.
#
#   vilp_apt COMMAND ARGUMENT...
vilp_apt() {
    local command=$1 plan
    shift
    plan=$(LC_ALL=C apt-get -s "$command" "$@" 2>&1) || true
    if grep -q -e '^Remv ' -e ' : \(Conflicts\|Breaks\): ' <<<"$plan"; then
        vilp_removal_line "$@" <<<"$plan" >&2
        return 1
    fi
    vilp_as_root apt-get "$command" -y -qq --no-remove "$@"
}

# From apt-get -s's plan on stdin, the one line that says what installing
# would remove: either apt's own complaint (X : Conflicts: Y but ... is to
# be installed), or a package it would install against one it would
# remove, paired by their Conflicts and Breaks; a package asked for (the
# arguments) rather than one it brings, where one of them is.
#
#   vilp_removal_line [ASKED...] <PLAN
vilp_removal_line() {
    local plan removed installed pair asked=" $* "
    plan=$(cat)
    pair=$(sed -n 's/^ *\([^ ]*\) : \(Conflicts\|Breaks\): \([^ ]*\).*/\3 \1/p' <<<"$plan" | head -n 1)
    if [ -z "$pair" ]; then
        removed=$(sed -n 's/^Remv \([^ ]*\).*/\1/p' <<<"$plan" | paste -sd ' ')
        installed=$(sed -n 's/^Inst \([^ ]*\).*/\1/p' <<<"$plan" | paste -sd ' ')
        # shellcheck disable=SC2086 # one name a word
        pair=$(LC_ALL=C apt-cache show --no-all-versions $removed $installed 2>/dev/null |
            awk -v removed=" $removed " -v installed=" $installed " -v asked="$asked" '
                function names(field,   list, n, i, name) {
                    n = split(field, list, ",")
                    for (i = 1; i <= n; i++) {
                        name = list[i]
                        sub(/^[ \t]+/, "", name)
                        sub(/[ \t(:|].*/, "", name)
                        against[package] = against[package] " " name " "
                    }
                }
                /^Package:/ { package = $2; seen[package] = 1 }
                /^(Conflicts|Breaks):/ { sub(/^[^:]*:/, ""); names($0) }
                END {
                    for (a in against) for (b in seen) if (index(against[a], " " b " ")) {
                        if (index(installed, " " a " ") && index(removed, " " b " ")) found[a] = b
                        if (index(removed, " " a " ") && index(installed, " " b " ")) found[b] = a
                    }
                    for (a in found) if (index(asked, " " a " ")) { print a, found[a]; exit }
                    for (a in found) { print a, found[a]; exit }
                }')
    fi
    if [ -n "$pair" ]; then
        echo "Not installed: ${pair% *} would remove ${pair#* }, which this machine has; install ${pair% *} yourself if that is what you want"
    else
        echo "Not installed: it would remove $(sed -n 's/^Remv \([^ ]*\).*/\1/p' <<<"$plan" | paste -sd ' '), which this machine has"
    fi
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
    vilp_apt install --no-install-recommends "${missing[@]}"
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
    vilp_apt build-dep --no-install-recommends "${profiles[@]}" "$vilp_root/"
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
