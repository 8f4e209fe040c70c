#!/bin/sh
# Checks that every place naming the version or its day tells the same
# story, for a snapshot between releases as for a release:
#
#  - CMakeLists.txt's VERSION and VILP_VERSION_SUFFIX make the version, as
#    CMake has it; debian/changelog's newest entry is that version with a
#    Debian revision, and sorts after the entry before it;
#  - a snapshot (a suffix such as ~dev) is an UNRELEASED entry and NEWS.md's
#    first section is "Unreleased"; a release is no UNRELEASED entry, NEWS.md
#    heads its section "VERSION (DAY)", and the metainfo's newest release
#    says what it brings;
#  - VILP_RELEASE_DATE (packaging/CMakeLists.txt) is the entry's day;
#  - the guides name the last release's package file.
#
# scripts/release runs it on the tagged tree; the test passes the version and
# day CMake worked out, which the files must give as read here.
#
#   check-versions.sh SOURCE_DIR [VERSION RELEASE_DATE]
set -eu

if [ $# -ne 1 ] && [ $# -ne 3 ]; then
    echo "usage: $0 SOURCE_DIR [VERSION RELEASE_DATE]" >&2
    exit 2
fi
source=$1
changelog=$source/debian/changelog
if ! command -v dpkg-parsechangelog >/dev/null; then
    echo "SKIP: not a Debian system (no dpkg-parsechangelog)"
    exit 77
fi
if [ ! -f "$changelog" ]; then
    echo "SKIP: no debian/changelog: the release tarball leaves debian/ out"
    exit 77
fi

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

number=$(sed -n 's/^ *VERSION \([0-9][0-9.]*\)$/\1/p' "$source/CMakeLists.txt" | head -n 1)
suffix=$(sed -n 's/^set(VILP_VERSION_SUFFIX "\(.*\)")$/\1/p' "$source/CMakeLists.txt")
version=$number$suffix
day=$(sed -n 's/^set(VILP_RELEASE_DATE "\(.*\)")$/\1/p' "$source/packaging/CMakeLists.txt")
if [ $# -eq 3 ]; then
    [ "$version" = "$2" ] || fail "CMakeLists.txt reads as version '$version' here, but CMake made it '$2'"
    [ "$day" = "$3" ] || fail "packaging/CMakeLists.txt reads as day '$day' here, but CMake made it '$3'"
fi
case $suffix in
    "" | "~"*) ;;
    *) fail "VILP_VERSION_SUFFIX '$suffix' does not start with '~': $version would sort after $number" ;;
esac

entry=$(dpkg-parsechangelog -l "$changelog" -S Version)
distribution=$(dpkg-parsechangelog -l "$changelog" -S Distribution)
entry_day=$(date -u -d "@$(dpkg-parsechangelog -l "$changelog" -S Timestamp)" +%F)
previous=$(dpkg-parsechangelog -l "$changelog" -o 1 -c 1 -S Version)
case $entry in
    "$version"-[0-9]*) ;;
    *) fail "debian/changelog's newest entry is $entry, not $version-REVISION" ;;
esac
[ -z "$previous" ] || dpkg --compare-versions "$entry" gt "$previous" ||
    fail "debian/changelog's newest entry $entry does not sort after the one before it, $previous"
[ "$day" = "$entry_day" ] ||
    fail "VILP_RELEASE_DATE $day (packaging/CMakeLists.txt) is not the day of debian/changelog's newest entry, $entry_day"

heading=$(sed -n 's/^## //p' "$source/NEWS.md" | head -n 1)
if [ -n "$suffix" ]; then
    [ "$distribution" = UNRELEASED ] ||
        fail "$version is a snapshot, yet debian/changelog's entry is for $distribution, not UNRELEASED"
    [ "$heading" = Unreleased ] ||
        fail "$version is a snapshot, yet NEWS.md's first section is '$heading', not 'Unreleased'"
    released=$previous
else
    [ "$distribution" != UNRELEASED ] ||
        fail "$version is a release, yet debian/changelog's entry is UNRELEASED"
    [ "$heading" = "$version ($day)" ] ||
        fail "$version is a release, yet NEWS.md's first section is '$heading', not '$version ($day)'"
    # What the release brings, not a snapshot's bare line.
    grep -q '<release version="@PROJECT_VERSION@"[^/]*>$' \
        "$source/packaging/io.github.trovalavilp.TrovaLaVilp.metainfo.xml.in" ||
        fail "the metainfo's newest release has no description of what $version brings"
    released=$entry
fi

for guide in "$source/docs/guide.md" "$source/docs/guida.md"; do
    named=$(grep -o 'trova-la-vilp_[^ `/]*\.deb' "$guide" | sort -u)
    [ "$named" = "trova-la-vilp_${released}_amd64.deb" ] ||
        fail "$(basename "$guide") names $(echo "$named" | tr "\n" " " | sed "s/ $//"), not only the last release's trova-la-vilp_${released}_amd64.deb"
done

[ "$failures" -eq 0 ] || exit 1
if [ -n "$suffix" ]; then
    echo "$version: a snapshot (debian/changelog $entry, UNRELEASED, opened $day); NEWS.md's Unreleased section; the guides name $released"
else
    echo "$version: a release (debian/changelog $entry for $distribution, $day); NEWS.md and the guides name it"
fi
