#!/bin/sh
# Builds the Debian package from the build folder with cpack and checks what
# a user installing it gets: computed dependencies on the Qt libraries, the
# recommended font, and the program with its menu entry, icon and man page.
#
#   check-deb.sh CPACK BUILD_DIR OUT_DIR APP_ID
set -eu

if [ $# -ne 4 ]; then
    echo "usage: $0 CPACK BUILD_DIR OUT_DIR APP_ID" >&2
    exit 2
fi
cpack=$1 build=$2 out=$3 app_id=$4

if ! command -v dpkg-shlibdeps >/dev/null || ! command -v dpkg-deb >/dev/null; then
    echo "SKIP: dpkg-dev not installed"
    exit 77
fi

case $out in
    */deb) ;;
    *) echo "refusing to empty '$out': the output folder must be named 'deb'" >&2; exit 2 ;;
esac
rm -rf "$out"
(cd "$build" && "$cpack" -G DEB -B "$out" >/dev/null)

set -- "$out"/*.deb
[ -f "$1" ] || { echo "FAIL: cpack made no .deb"; exit 1; }
deb=$1

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

depends=$(dpkg-deb -f "$deb" Depends)
case $depends in
    *libqt6widgets6*) ;;
    *) fail "Depends does not name libqt6widgets6: $depends" ;;
esac
[ "$(dpkg-deb -f "$deb" Recommends)" = fonts-ebgaramond ] || fail "Recommends is not fonts-ebgaramond"

contents=$(dpkg-deb -c "$deb")
for file in ./usr/bin/trova-la-vilp \
            "./usr/share/applications/$app_id.desktop" \
            "./usr/share/icons/hicolor/scalable/apps/$app_id.svg" \
            "./usr/share/metainfo/$app_id.metainfo.xml" \
            ./usr/share/man/man6/trova-la-vilp.6; do
    case $contents in
        *" $file"*) ;;
        *) fail "the package lacks $file" ;;
    esac
done

[ "$failures" -eq 0 ] || exit 1
echo "$(basename "$deb"): Depends: $depends"
