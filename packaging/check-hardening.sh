#!/bin/sh
# Checks the hardening of the program the package ships, and the build log
# the package was built with (check-deb.sh leaves both in OUT_DIR):
#
#  - hardening-check on the installed program: PIE, stack protector, fortify,
#    read-only relocations and immediate binding must all say "yes";
#  - stack clash protection and control flow integrity, where this release's
#    dpkg-buildflags has them (Debian 13 does, Debian 12 does not): the
#    compiler flags must have reached every compiler and linker call, and
#    where hardening-check cannot say "yes" on the program the reason is
#    checked and printed;
#  - blhc on the build log: no compiler or linker call without the flags.
#
#   check-hardening.sh OUT_DIR
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 OUT_DIR" >&2
    exit 2
fi
out=$1
for tool in hardening-check blhc dpkg-buildflags objdump readelf; do
    command -v "$tool" >/dev/null || { echo "FAIL: $tool is missing (./scripts/test installs it)"; exit 1; }
done
set -- "$out"/trova-la-vilp_*.deb
deb=$1
[ -f "$deb" ] && [ -f "$out/build.log" ] || { echo "FAIL: no .deb or build.log in $out (packaging_deb makes them)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vilp-hardening.XXXXXX")
trap 'rm -rf "$work"' EXIT
dpkg-deb -x "$deb" "$work"
program=$work/usr/games/trova-la-vilp

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# The features debian/rules asks for (hardening=+all) as this release's
# dpkg-buildflags knows them.
features=$(DEB_BUILD_MAINT_OPTIONS=hardening=+all dpkg-buildflags --query-features hardening |
    awk '/^Feature:/ { name = $2 } /^Enabled: yes/ { print name }')
has_feature() {
    case " $(echo $features) " in
        *" $1 "*) return 0 ;;
        *) return 1 ;;
    esac
}

# hardening-check exits with 1 for any line it does not like, including the
# two this release may not provide: each line is judged here instead.
report=$(hardening-check "$program" 2>&1 || true)
echo "$report" | sed "s|$work||"
line() {
    echo "$report" | sed -n "s/^ *$1: //p"
}
for name in "Position Independent Executable" "Stack protected" "Fortify Source functions" \
            "Read-only relocations" "Immediate binding"; do
    case $(line "$name") in
        yes*) ;;
        *) fail "$name: $(line "$name")" ;;
    esac
done

release=$(. /etc/os-release && echo "Debian ${VERSION_ID:-$VERSION_CODENAME}")

# Stack clash protection: hardening-check knows the flag only by the probe
# loops GCC puts in functions whose stack frame is larger than a page or of
# variable size, and says "unknown" where it finds none. On a release whose
# flags have it, blhc below checks that it reached every compiler call.
clash=$(line "Stack clash protection")
if has_feature stackclash; then
    case $clash in
        yes*) ;;
        unknown*) echo "NOTE: stack clash protection: in the build flags (blhc checks each call), but hardening-check finds none of the probe loops it knows the flag by: GCC makes them only for a stack frame larger than a page or of variable size" ;;
        *) fail "Stack clash protection: $clash, though $release's build flags have it" ;;
    esac
else
    echo "NOTE: $release's dpkg-buildflags has no stack clash protection (Debian 13's has)"
fi

# Control flow integrity (x86's IBT and SHSTK, from -fcf-protection): the
# linker marks a program so only if every object it links is marked, the C
# library's start-up files included.
cfi=$(line "Control flow integrity")
if has_feature branch; then
    case $cfi in
        yes*) ;;
        *)
            # Code built with -fcf-protection starts every function that can
            # be reached indirectly with ENDBR64: thousands of them.
            landing_pads=$(objdump -d --no-show-raw-insn "$program" | grep -c endbr64 || true)
            [ "$landing_pads" -ge 100 ] ||
                fail "Control flow integrity: only $landing_pads ENDBR64 landing pads in the program: not built with -fcf-protection"
            unmarked=
            for file in Scrt1.o crti.o crtn.o; do
                path=$(${CXX:-c++} -print-file-name="$file")
                readelf -n "$path" 2>/dev/null | grep -q "x86 feature: IBT, SHSTK" || unmarked="$unmarked $file"
            done
            if [ -n "$unmarked" ]; then
                echo "NOTE: control flow integrity: the game's code has $landing_pads ENDBR64 landing pads, but $release's C library start-up files ($(echo $unmarked)) carry no IBT/SHSTK mark, so the linker marks no program linked with them"
            else
                fail "Control flow integrity: $cfi, though the C library's start-up files are marked: an object of the game is not"
            fi
            ;;
    esac
else
    echo "NOTE: $release's dpkg-buildflags has no control flow protection (Debian 13's has)"
fi

# The build log of the package, as blhc reads it. hardening=+all asks for
# immediate binding beyond the defaults; PIE is the compiler's default, which
# blhc knows.
echo "blhc --bindnow $(basename "$out")/build.log:"
if blhc --bindnow "$out/build.log"; then
    echo "blhc: no compiler or linker call without the build flags"
else
    fail "blhc finds calls without the build flags (above)"
fi

[ "$failures" -eq 0 ] || exit 1
