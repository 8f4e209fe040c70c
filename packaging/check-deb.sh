#!/bin/sh
# Builds the Debian package the Debian way, from a copy of the source tree
# without its build folders, and checks what a user installing it gets:
# lintian passes it with no error or warning, apt can resolve what it depends
# on and recommends, and what lintian cannot know: the package's version is
# the program's, its dependencies on Qt were worked out from the program, and
# the menu entry starts a program the package puts on a desktop's PATH.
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
tree=$work/trova-la-vilp-$version
mkdir "$tree"
if git -C "$source" rev-parse --is-inside-work-tree >/dev/null 2>&1; then
    git -C "$source" ls-files -z --cached --others --exclude-standard |
        tar -C "$source" --null -T - --ignore-failed-read -cf - 2>/dev/null | tar -C "$tree" -xf -
else
    tar -C "$source" --exclude=./build --exclude='./build-*' -cf - . | tar -C "$tree" -xf -
fi

# A full build, so lintian sees the source package too. nocheck: the tests
# are what runs this.
echo "Building the package in $tree"
if ! (cd "$tree" &&
      env -u MAKEFLAGS -u MFLAGS -u MAKELEVEL -u DESTDIR \
          DEB_BUILD_OPTIONS="nocheck parallel=$(nproc)" \
          dpkg-buildpackage -us -uc -Pnocheck) >"$out/build.log" 2>&1; then
    tail -n 40 "$out/build.log"
    echo "FAIL: dpkg-buildpackage failed; the whole log is in $out/build.log"
    exit 1
fi
cp "$work"/trova-la-vilp*_"$version"* "$out"/

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

set -- "$out"/trova-la-vilp_"$version"_*.changes
changes=$1
set -- "$out"/trova-la-vilp_"$version"_*.deb
deb=$1
[ -f "$deb" ] || { echo "FAIL: no trova-la-vilp_${version} .deb was made"; ls "$out"; exit 1; }

# Info tags are shown but do not fail; errors and warnings do.
echo "lintian $(basename "$changes"):"
lintian --fail-on error,warning --display-info --tag-display-limit 0 "$changes" ||
    fail "lintian reports errors or warnings"

# apt must be able to install what the package needs from the archive.
simulation=$(apt-get install --simulate --no-install-recommends "$deb" 2>&1) ||
    { echo "$simulation"; fail "apt cannot resolve the dependencies of $(basename "$deb")"; }
recommends=$(dpkg-deb -f "$deb" Recommends | tr -d ' ' | tr ',' ' ')
for package in $recommends; do
    apt-cache show --no-all-versions "$package" >/dev/null 2>&1 ||
        fail "the recommended package $package is not in the archive"
done

[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] ||
    fail "the package's version $(dpkg-deb -f "$deb" Version) is not the program's $version"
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
