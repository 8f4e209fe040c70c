#!/bin/sh
# Builds the package a second time, from the source package check-deb.sh
# made, with reprotest varying what it varies by default (build path, time,
# time zone, locale, umask, user and group, file order, host and domain name,
# kernel, CPUs, ASLR, HOME, PATH, environment), and checks that each .deb is
# bit-identical to check-deb.sh's own build, the control. On a difference it
# prints diffoscope's account of it.
#
#   check-reproducible.sh OUT_DIR
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUT_DIR" >&2
    exit 2
fi
out=$(cd "$1" && pwd)
# Root's alone: reprotest builds as another user and mounts the source
# through disorderfs. Not root, the check runs through sudo, which
# ./scripts/test has asked for.
if [ "$(id -u)" -ne 0 ]; then
    if sudo -n true 2>/dev/null; then
        echo "through sudo, as root: reprotest builds as another user and mounts the source through disorderfs"
        exec sudo -n sh "$0" "$@"
    fi
    echo "SKIP: this needs root, or sudo that asks no password now:"
    echo "      reprotest builds as another user and mounts the source through disorderfs"
    exit 77
fi
for tool in reprotest diffoscope disorderfs faketime sudo unshare; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (./scripts/test installs it)"; exit 1; }
done

# A mount namespace of its own, for the /dev/fuse below; it leaves how mounts
# propagate as they are (a chroot's root is no mount point to change).
if [ -z "${VILP_OWN_MOUNTS:-}" ]; then
    VILP_OWN_MOUNTS=1 exec unshare --mount --propagation unchanged sh "$0" "$@"
fi

set -- "$out"/trova-la-vilp_*.dsc
dsc=$1
[ -f "$dsc" ] || { echo "FAIL: no source package in $out (packaging_deb makes it)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vilp-reprotest.XXXXXX")
trap 'rm -rf --one-file-system "$work"' EXIT

# The control: check-deb.sh's build, laid out as reprotest keeps a build.
mkdir -p "$work/control/source-root"
cp "$out"/*.deb "$work/control/source-root/"

variations="--vary=user_group.available+=nobody:nogroup --vary=domain_host.use_sudo=1"
# The time: reprotest would choose the shift from the newest file time in
# the source, and given a .dsc it finds none, takes the build for a
# decades-old one and leaves the clock alone (always on Debian 13, every
# other time on Debian 12). The shift its newest version uses, set here: a
# year, a long month, a leap day and one more.
variations="$variations --vary=time.faketimes+=+398days+7hours+13minutes"

# reprotest 0.7.23 (Debian 12) calls "sudo -h localhost", which sudo 1.9
# refuses outside -l; a sudo earlier in PATH leaves that out.
if /usr/bin/python3 -c 'import sys, reprotest.build as b; sys.exit("-h" not in b.SUDO)' 2>/dev/null &&
    ! sudo -n -h localhost -u nobody true 2>/dev/null; then
    mkdir "$work/bin"
    printf '#!/bin/sh\n[ "$1" = -h ] && [ "$2" = localhost ] && shift 2\nexec %s "$@"\n' \
        "$(command -v sudo)" >"$work/bin/sudo"
    chmod +x "$work/bin/sudo"
    PATH=$work/bin:$PATH
fi

# The file order varies through disorderfs, a FUSE file system that the
# build's user mounts. Where /dev/fuse is root's alone (no udev to open it to
# all, as on Debian, in a container or chroot), a node open to all stands in
# for it, in this namespace only: /dev's mounts are made private to it
# first, and the node lives on a tmpfs of its own over /dev/shm.
if [ ! -c /dev/fuse ]; then
    echo "NOTE: no /dev/fuse here: the file order is not varied"
    variations="$variations --vary=-fileordering"
elif ! sudo -n -u nobody test -r /dev/fuse -a -w /dev/fuse 2>/dev/null; then
    mount --make-rprivate /dev ||
        { echo "FAIL: /dev/fuse is root's alone, and /dev is no mount point to stand a node in for it"; exit 1; }
    mount -t tmpfs -o mode=1777 vilp-shm /dev/shm
    mknod -m 0666 /dev/shm/fuse c $((0x$(stat -c %t /dev/fuse))) $((0x$(stat -c %T /dev/fuse)))
    mount --bind /dev/shm/fuse /dev/fuse
fi

# diffoscope, as reprotest calls it to compare the builds: first the
# checksums of both builds' artifacts, then, on a difference, a list of what
# differs and the start of diffoscope's report.
cat >"$work/diffoscope" <<EOF
#!/bin/sh
# The last two arguments are the two builds' folders.
control= experiment=
for argument in "\$@"; do
    [ -d "\$argument" ] && { control=\$experiment; experiment=\$argument; }
done
echo "sha256 of each build's packages:"
(cd "\$control/source-root" && sha256sum *.deb | sed 's/^/  control     /')
(cd "\$experiment/source-root" && sha256sum *.deb | sed 's/^/  experiment  /')
status=0
"$(command -v diffoscope)" --text "$work/diffoscope.txt" "\$@" || status=\$?
if [ "\$status" -eq 1 ]; then
    echo "== What differs =="
    grep -E '├──|^--- |^\\+\\+\\+ ' "$work/diffoscope.txt" | head -n 80
    echo "== diffoscope's report (first 300 lines) =="
    head -n 300 "$work/diffoscope.txt"
fi
exit "\$status"
EOF
chmod +x "$work/diffoscope"

# nocheck, as the control was built; -J: as many jobs as the CPUs reprotest
# leaves the build.
echo "reprotest $(basename "$dsc") against $(cd "$work/control/source-root" && echo *.deb)"
# shellcheck disable=SC2086
if (cd "$work" && env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u DESTDIR \
        reprotest --verbosity 2 $variations \
            --control-build "$work/control" \
            --auto-preset-expr '_.str_replace.build_command("dpkg-buildpackage", "DEB_BUILD_OPTIONS=nocheck dpkg-buildpackage -Pnocheck -J")' \
            --diffoscope "$work/diffoscope" \
            "$dsc" -- null) >"$work/reprotest.log" 2>&1; then
    grep -E '^INFO:reprotest(\.build)?:.*(variation|build ")' "$work/reprotest.log" | sed 's/^INFO:[a-z.]*://'
    # reprotest does not log the user it builds as; its build script shows it.
    if ! grep -q -- '-u nobody -g nogroup' "$work/reprotest.log"; then
        echo "FAIL: the second build did not run as nobody:nogroup"
        exit 1
    fi
    echo "USER_GROUP variation: built as nobody:nogroup"
    grep -E '^(sha256 of each build|  (control|experiment)  )' "$work/reprotest.log"
    echo "The second build, varied, made the same bytes"
else
    status=$?
    tail -n 400 "$work/reprotest.log"
    echo "FAIL: reprotest exited with $status: the builds differ, or the second build failed (above)"
    exit 1
fi
