#!/bin/sh
# Installs the build into an empty folder with "cmake --install" and checks
# that exactly the expected files are laid out there, and that they agree
# with each other: the desktop entry names an installed icon, the metainfo
# names the installed desktop entry, and every version is the program's own.
#
#   check-install.sh CMAKE BUILD_DIR STAGE_DIR BINDIR DATADIR MANDIR APP_ID VERSION
#
# BINDIR, DATADIR and MANDIR are the install folders relative to the prefix.
set -eu

if [ $# -ne 8 ]; then
    echo "usage: $0 CMAKE BUILD_DIR STAGE_DIR BINDIR DATADIR MANDIR APP_ID VERSION" >&2
    exit 2
fi
cmake=$1 build=$2 stage=$3 bindir=$4 datadir=$5 mandir=$6 app_id=$7 version=$8

case $stage in
    */stage) ;;
    *) echo "refusing to empty '$stage': the stage folder must be named 'stage'" >&2; exit 2 ;;
esac
rm -rf "$stage"
# A DESTDIR left in the environment would send the files elsewhere.
env -u DESTDIR "$cmake" --install "$build" --prefix "$stage" >/dev/null

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Prints a PNG's width and height, as "WxH", from its IHDR header.
png_size() {
    od -An -tu1 -j16 -N8 "$1" | awk '{ printf "%dx%d\n", (($1*256+$2)*256+$3)*256+$4, (($5*256+$6)*256+$7)*256+$8 }'
}

binary=$bindir/trova-la-vilp
desktop=$datadir/applications/$app_id.desktop
metainfo=$datadir/metainfo/$app_id.metainfo.xml
manpage=$mandir/man6/trova-la-vilp.6
svg=$datadir/icons/hicolor/scalable/apps/$app_id.svg

expected="$binary $desktop $metainfo $manpage $svg"
for size in 16x16 22x22 32x32 48x48 64x64 128x128 256x256 512x512; do
    png=$datadir/icons/hicolor/$size/apps/$app_id.png
    expected="$expected $png"
    if [ -f "$stage/$png" ]; then
        actual=$(png_size "$stage/$png")
        [ "$actual" = "$size" ] || fail "$png is $actual pixels, not $size"
    fi
done

for file in $expected; do
    [ -f "$stage/$file" ] || fail "$file was not installed"
done

# Anything installed beyond the list ends up in the package too.
installed=$(cd "$stage" && find . -type f -o -type l | sed 's|^\./||' | sort)
for file in $installed; do
    case " $expected " in
        *" $file "*) ;;
        *) fail "$file was installed but is not expected (add it to $0 if it belongs)" ;;
    esac
done

if [ -f "$stage/$binary" ]; then
    [ -x "$stage/$binary" ] || fail "$binary is not executable"
    output=$("$stage/$binary" --version 2>&1) || fail "$binary --version exited with $?"
    [ "$output" = "trova-la-vilp $version" ] ||
        fail "$binary --version printed '$output', not 'trova-la-vilp $version'"
fi

# Every @NAME@ of a template must have been replaced.
for file in "$desktop" "$metainfo" "$manpage"; do
    if [ -f "$stage/$file" ] && grep -n '@[A-Za-z_]*@' "$stage/$file"; then
        fail "$file still holds a template placeholder"
    fi
done

if [ -f "$stage/$desktop" ]; then
    icon=$(sed -n 's/^Icon=//p' "$stage/$desktop")
    [ -n "$icon" ] && [ -f "$stage/$datadir/icons/hicolor/scalable/apps/$icon.svg" ] ||
        fail "$desktop names the icon '$icon', which is not installed"
    # The entry and each of its actions start the installed program.
    programs=$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$stage/$desktop")
    [ -n "$programs" ] || fail "$desktop has no Exec line"
    for program in $programs; do
        [ "$program" = "$(basename "$binary")" ] ||
            fail "$desktop runs '$program', not the installed $(basename "$binary")"
    done
fi

if [ -f "$stage/$metainfo" ]; then
    grep -q "<id>$app_id</id>" "$stage/$metainfo" || fail "$metainfo does not have the id $app_id"
    launchable=$(sed -n 's|.*<launchable type="desktop-id">\(.*\)</launchable>.*|\1|p' "$stage/$metainfo")
    [ -n "$launchable" ] && [ -f "$stage/$datadir/applications/$launchable" ] ||
        fail "$metainfo launches '$launchable', which is not an installed desktop entry"
    grep -q "<release version=\"$version\"" "$stage/$metainfo" ||
        fail "$metainfo has no release for version $version"
fi

if [ -f "$stage/$manpage" ]; then
    head -n 1 "$stage/$manpage" | grep -q "^\.TH .* 6 .*$version" ||
        fail "$manpage does not open with a section 6 title for version $version"
fi

if [ "$failures" -ne 0 ]; then
    echo "$failures problem(s) in the installed layout under $stage"
    exit 1
fi
echo "Installed layout under $stage is complete"
