#!/bin/sh
# Builds the Debian package the Debian way, from a copy of the source tree
# without its build folders, and checks what a user installing it gets:
# lintian passes it, apt can resolve what it depends on and recommends, and
# what lintian cannot know: the package's version is the program's, its
# dependencies on Qt were worked out from the program, and the menu entry
# starts a program the package puts on a desktop's PATH.
#
# lintian runs with --pedantic --display-info: every tag it shows fails,
# except those debian/source/lintian-overrides and
# debian/trova-la-vilp.lintian-overrides answer with their reasons.
#
# OUT_DIR keeps the build for the checks that follow (check-hardening.sh,
# check-reproducible.sh, check-autopkgtest.sh): the source package, the
# .deb files and the build log.
#
#   check-deb.sh SOURCE_DIR OUT_DIR APP_ID VERSION
set -eu

if [ $# -ne 4 ]; then
    echo "usage: $0 SOURCE_DIR OUT_DIR APP_ID VERSION" >&2
    exit 2
fi
source=$1 out=$2 app_id=$3 version=$4

if ! command -v dpkg-buildpackage >/dev/null; then
    echo "SKIP: not a Debian system (no dpkg-buildpackage)"
    exit 77
fi
command -v lintian >/dev/null || { echo "FAIL: lintian is missing (./scripts/test installs it)"; exit 1; }

# The package's version is the program's with a Debian revision, and its
# date is SOURCE_DATE_EPOCH for the build: every time in the package comes
# from it. dpkg clamps file times down to it, never up, so a date still to
# come would let the build's own time into the package.
changelog=$source/debian/changelog
debian_version=$(dpkg-parsechangelog -l "$changelog" -S Version)
case $debian_version in
    "$version"-*) ;;
    *) echo "FAIL: debian/changelog's newest version $debian_version is not $version-REVISION"; exit 1 ;;
esac
epoch=$(dpkg-parsechangelog -l "$changelog" -S Timestamp)
if [ "$epoch" -gt "$(date +%s)" ]; then
    echo "FAIL: debian/changelog's newest entry is dated $(dpkg-parsechangelog -l "$changelog" -S Date), later than now:"
    echo "      the build's SOURCE_DATE_EPOCH comes from it, and no later than the build may it be"
    exit 1
fi

case $out in
    */deb) ;;
    *) echo "refusing to empty '$out': the output folder must be named 'deb'" >&2; exit 2 ;;
esac
rm -rf "$out"
mkdir -p "$out"
# apt takes a file for a package name unless its path has a slash.
out=$(cd "$out" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/vilp-deb.XXXXXX")
trap 'rm -rf "$work"' EXIT

# The files of the source tree as a release would have them: tracked and new
# ones, not what git ignores (the build folders).
checkout=$work/checkout/trova-la-vilp-$version
mkdir -p "$checkout"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard |
        tar -C "$source" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$checkout" -xf -
else
    tar -C "$source" --exclude=./build --exclude='./build-*' -cf - . | tar -C "$checkout" -xf -
fi

# The upstream tarball, as a release has it: the tree without debian/.
(cd "$work/checkout" && tar --sort=name --owner=0 --group=0 --numeric-owner --mtime=@"$epoch" \
    --exclude="trova-la-vilp-$version/debian" -cf - "trova-la-vilp-$version" |
    gzip -n >"$work/trova-la-vilp_$version.orig.tar.gz")

# The build runs in that tarball's files, as Debian's builds of the source
# package do, not in the checkout: files the package installs as they are
# (the icons) keep their times, and a checkout's times are its own.
tree=$work/trova-la-vilp-$version
tar -C "$work" -xzf "$work/trova-la-vilp_$version.orig.tar.gz"
cp -a "$checkout/debian" "$tree/debian"
rm -rf "$work/checkout"

# A full build, so lintian sees the source package too. nocheck: the tests
# are what runs this.
echo "Building the package $debian_version in $tree (SOURCE_DATE_EPOCH=$epoch, from debian/changelog)"
build_options="nocheck parallel=$(nproc)"
# The log starts as a buildd's does, with the build options: blhc reads the
# number of jobs there, and looks that much further for the compiler call
# that follows each "Building CXX object" line of a parallel build.
echo "DEB_BUILD_OPTIONS=$build_options" >"$out/build.log"
if ! (cd "$tree" &&
      env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u DESTDIR \
          DEB_BUILD_OPTIONS="$build_options" \
          dpkg-buildpackage -us -uc -Pnocheck) >>"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log"
    echo "FAIL: dpkg-buildpackage failed; the whole log is in $out/build.log"
    exit 1
fi
cp "$work"/trova-la-vilp*_"$version"[-.]* "$out"/

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

set -- "$out"/trova-la-vilp_"$debian_version"_*.changes
changes=$1
set -- "$out"/trova-la-vilp_"$debian_version"_*.deb
deb=$1
[ -f "$deb" ] || { echo "FAIL: no trova-la-vilp_${debian_version} .deb was made"; ls "$out"; exit 1; }

# Overrides that only one release's lintian needs; the other's reports them
# as unused. Each one's comment in the overrides file says which and why.
one_release_overrides="newer-standards-version out-of-date-standards-version package-uses-old-debhelper-compat-version older-debian-watch-file-standard"
# Debian 14's lintian (testing) calls Priority: optional and
# Rules-Requires-Root: no redundant, as its dpkg has them as defaults. Debian
# 12's dpkg has not, and its lintian asks for both; it also takes an override
# of a tag it does not know for an error (alien-tag). So these two are
# answered here, not in the overrides file.
newer_lintian_tags="redundant-priority-optional-field redundant-rules-requires-root-no-field"
echo "lintian --pedantic --display-info --show-overrides $(basename "$changes"):"
tags=$(lintian --pedantic --display-info --show-overrides --tag-display-limit 0 "$changes" 2>&1) ||
    fail "lintian exited with $?"
echo "$tags"
unexplained=$(echo "$tags" | grep -E '^[EWIP]: ' | while IFS= read -r tag; do
    name=$(echo "$tag" | sed -n 's/^I: [^ ]* [^ ]*: unused-override \([^ ]*\).*/\1/p')
    case " $one_release_overrides " in
        *" $name "*) [ -n "$name" ] && continue ;;
    esac
    name=$(echo "$tag" | sed -n 's/^P: trova-la-vilp source: \([^ ]*\).*/\1/p')
    case " $newer_lintian_tags " in
        *" $name "*) [ -n "$name" ] && continue ;;
    esac
    echo "$tag"
done)
[ -z "$unexplained" ] || fail "lintian shows tags no override explains: $unexplained"

# apt must be able to install what the package needs from the archive.
simulation=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) ||
    { echo "$simulation"; fail "apt cannot resolve the dependencies of $(basename "$deb")"; }
recommends=$(dpkg-deb -f "$deb" Recommends | tr -d ' ' | tr ',' ' ')
for package in $recommends; do
    apt-cache show --no-all-versions "$package" >/dev/null 2>&1 ||
        fail "the recommended package $package is not in the archive"
done

[ "$(dpkg-deb -f "$deb" Version)" = "$debian_version" ] ||
    fail "the package's version $(dpkg-deb -f "$deb" Version) is not debian/changelog's $debian_version"
depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
    *libqt6widgets6*) ;;
    *) fail "Depends does not name libqt6widgets6: $depends" ;;
esac

contents=$(dpkg-deb -c "$deb")
for file in ./usr/games/trova-la-vilp \
            "./usr/share/applications/$app_id.desktop" \
            "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "./usr/share/metainfo/$app_id.metainfo.xml" \
            ./usr/share/man/man6/trova-la-vilp.6.gz; do
    case $contents in
        *" $file"*) ;;
        *) fail "the package lacks $file" ;;
    esac
done

# Every Exec of the menu entry names the program by a name that a desktop
# session's PATH finds in the package.
unpacked=$work/unpacked
dpkg-deb -x "$deb" "$unpacked"
for program in $(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$unpacked/usr/share/applications/$app_id.desktop"); do
    [ -x "$unpacked/usr/games/$program" ] || [ -x "$unpacked/usr/bin/$program" ] ||
        fail "the menu entry runs '$program', which is in neither /usr/games nor /usr/bin"
done

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): Depends: $depends"
