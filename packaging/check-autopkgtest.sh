#!/bin/sh
# Runs the package's own tests (debian/tests) with autopkgtest against the
# .deb and source package check-deb.sh made, installed into a system that is
# thrown away afterwards:
#
#  - where this system is itself one (VILP_THROWAWAY_SYSTEM, which
#    scripts/test-fresh sets, or FRESH_MACHINE), right here, with
#    autopkgtest's null runner;
#  - elsewhere in a minimal system of this same release made for the run
#    with debootstrap, from the archive this machine uses, with autopkgtest's
#    chroot runner. Every process still running in it is ended, its mounts
#    are undone and the system is removed, however the run ends.
#
# Prints autopkgtest's summary, one line a test.
#
#   check-autopkgtest.sh OUT_DIR
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUT_DIR" >&2
    exit 2
fi
out=$(cd "$1" && pwd)
# Root's alone: autopkgtest installs the package into a system made with
# debootstrap and entered with chroot. Not root, the check runs through sudo,
# which ./scripts/test has asked for.
if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2>/dev/null; then
        echo "through sudo, as root: autopkgtest installs the package into a system made with debootstrap and entered with chroot"
        exec sudo -n sh "$0" "$@"
    fi
    echo "SKIP: this needs root, or sudo that asks no password now:"
    echo "      autopkgtest installs the package into a system made with debootstrap and entered with chroot"
    exit 77
fi
command -v autopkgtest >/dev/null || { echo "FAIL: autopkgtest is missing (./scripts/test installs it)"; exit 1; }
set -- "$out"/trova-la-vilp_*.deb
deb=$1
set -- "$out"/trova-la-vilp_*.dsc
dsc=$1
[ -f "$deb" ] && [ -f "$dsc" ] || { echo "FAIL: no .deb or source package in $out (packaging_deb makes them)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vilp-autopkgtest.XXXXXX")
root=$work/root
runner_pid=
cleanup() {
    [ -z "$runner_pid" ] || kill "$runner_pid" 2>/dev/null || true
    wait 2>/dev/null || true
    # What still runs inside the system: the tests end their own sessions,
    # but a test that was cut short may leave some.
    for _ in 1 2 3; do
        running=
        for process in /proc/[0-9]*; do
            [ "$(readlink "$process/root" 2>/dev/null)" = "$root" ] && running="$running ${process#/proc/}"
        done
        [ -z "$running" ] && break
        # shellcheck disable=SC2086
        kill -KILL $running 2>/dev/null || true
        sleep 1
    done
    for mount in $(awk -v under="$work/" 'index($2, under) == 1 { print $2 }' /proc/self/mounts | sort -r); do
        umount "$mount" 2>/dev/null || umount -l "$mount" 2>/dev/null || true
    done
    # Only once nothing is mounted below it: rm must not reach the host's /dev.
    if grep -q " $work/" /proc/self/mounts; then
        echo "left $work: something is still mounted in it" >&2
    else
        rm -rf --one-file-system "$work"
    fi
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

# Long commands run in the background and are waited for, so that a signal
# (CTest's time-out) is handled at once.
waited() {
    "$@" &
    runner_pid=$!
    wait "$runner_pid"
}

results=$work/results
if [ -n "${VILP_THROWAWAY_SYSTEM:-}${FRESH_MACHINE:-}" ]; then
    echo "autopkgtest on this system, which is thrown away after the run"
    set -- autopkgtest -o "$results" "$deb" "$dsc" -- null
else
    command -v debootstrap >/dev/null || { echo "FAIL: debootstrap is missing (./scripts/test installs it)"; exit 1; }
    suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
    [ -n "$suite" ] || { echo "FAIL: /etc/os-release names no release"; exit 1; }
    sources=/etc/apt/sources.list.d/debian.sources
    mirror=
    [ -f "$sources" ] && mirror=$(sed -n 's/^URIs: *//p' "$sources" | head -n 1)
    mirror=${mirror:-http://deb.debian.org/debian}
    echo "A minimal Debian $suite for autopkgtest, in $root"
    if ! waited debootstrap --variant=minbase "$suite" "$root" "$mirror" >"$work/debootstrap.log" 2>&1; then
        tail -n 20 "$work/debootstrap.log"
        echo "FAIL: debootstrap of $suite failed"
        exit 1
    fi
    # The machine's own archives: its updates and security fixes too, which
    # the package was built against.
    if [ -f "$sources" ]; then
        cp "$sources" "$root/etc/apt/sources.list.d/debian.sources"
        rm -f "$root/etc/apt/sources.list"
    fi
    cp /etc/resolv.conf "$root/etc/resolv.conf"
    # Packages install without starting services: the tests start their own.
    printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
    chmod +x "$root/usr/sbin/policy-rc.d"
    for mount in proc dev; do
        mount --bind "/$mount" "$root/$mount"
    done
    set -- autopkgtest -o "$results" "$deb" "$dsc" -- chroot "$root"
fi

status=0
waited "$@" >"$work/autopkgtest.log" 2>&1 || status=$?
runner_pid=
if [ "$status" -ne 0 ]; then
    tail -n 150 "$work/autopkgtest.log"
fi
echo "autopkgtest's summary:"
cat "$results/summary" 2>/dev/null || echo "(none)"
if [ "$status" -ne 0 ]; then
    echo "FAIL: autopkgtest exited with $status"
    exit 1
fi
