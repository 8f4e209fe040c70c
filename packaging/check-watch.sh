#!/bin/sh
# Checks debian/watch with uscan against a private web server that stands in
# for the upstream repository's tags page, laid out as that page links its
# tags' tarballs: uscan must pick the newest release tag over older ones, a
# release candidate and a tag that is no version, and download its tarball
# under the name the source package expects. The server listens on the
# loopback interface only and ends with this script.
#
#   check-watch.sh SOURCE_DIR
set -eu

if [ $# -ne 1 ]; then
    echo "usage: $0 SOURCE_DIR" >&2
    exit 2
fi
source=$1
command -v uscan >/dev/null || { echo "FAIL: uscan is missing (./scripts/test installs devscripts)"; exit 1; }

work=$(mktemp -d "${TMPDIR:-/tmp}/vilp-watch.XXXXXX")
server=
cleanup() {
    [ -z "$server" ] || kill "$server" 2>/dev/null || true
    wait 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP

site=$work/site
project=trovalavilp/trova-la-vilp
url=$(sed -n 's|^ *\(https://github.com/[^ ]*/tags\) .*|\1|p' "$source/debian/watch")
[ "$url" = "https://github.com/$project/tags" ] ||
    { echo "FAIL: debian/watch does not watch https://github.com/$project/tags (found '$url')"; exit 1; }

# The page and the newest tag's tarball.
mkdir -p "$site/$project/archive/refs/tags" "$work/upstream/trova-la-vilp-9.1.0"
echo "the release" >"$work/upstream/trova-la-vilp-9.1.0/README.md"
tar -C "$work/upstream" -czf "$site/$project/archive/refs/tags/v9.1.0.tar.gz" trova-la-vilp-9.1.0
{
    echo '<html><body><div class="Box">'
    for tag in nightly v9.2.0-rc1 v9.1.0 v9.0.0 v1.0.0; do
        echo "<a class=\"Link--muted\" href=\"/$project/archive/refs/tags/$tag.zip\">zip</a>"
        echo "<a class=\"Link--muted\" href=\"/$project/archive/refs/tags/$tag.tar.gz\">tar.gz</a>"
    done
    echo '</div></body></html>'
} >"$site/$project/tags"

# The web server, on a port the system picks; it prints it once listening.
/usr/bin/python3 -c '
import http.server, os, sys
os.chdir(sys.argv[1])
server = http.server.HTTPServer(("127.0.0.1", 0), http.server.SimpleHTTPRequestHandler)
print(server.server_address[1], flush=True)
server.serve_forever()
' "$site" >"$work/port" 2>"$work/server.log" &
server=$!
for _ in $(seq 100); do
    [ -s "$work/port" ] && break
    kill -0 "$server" 2>/dev/null || { cat "$work/server.log"; echo "FAIL: the web server did not start"; exit 1; }
    sleep 0.1
done
port=$(cat "$work/port")

# A package whose watch file is the real one, pointed at the stand-in.
package=$work/package/trova-la-vilp
mkdir -p "$package/debian/source"
cp "$source/debian/source/format" "$package/debian/source/format"
sed "s|https://github.com/$project/tags|http://127.0.0.1:$port/$project/tags|" \
    "$source/debian/watch" >"$package/debian/watch"
cp "$source/debian/changelog" "$package/debian/changelog"
current=$(dpkg-parsechangelog -l "$package/debian/changelog" -S Version | sed 's/-[^-]*$//')
case $current in
    9.*) echo "FAIL: the stand-in's versions must be newer than the package's $current"; exit 1 ;;
esac

status=0
(cd "$package" && uscan --no-conf --dehs --download --destdir "$work") >"$work/dehs.xml" 2>"$work/uscan.err" ||
    status=$?
cat "$work/dehs.xml"
[ ! -s "$work/uscan.err" ] || { cat "$work/uscan.err"; echo; }

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
[ "$status" -eq 0 ] || fail "uscan exited with $status"
grep -q "<upstream-version>9.1.0</upstream-version>" "$work/dehs.xml" ||
    fail "uscan did not find 9.1.0 as the newest release"
[ -f "$work/trova-la-vilp-9.1.0.tar.gz" ] || fail "the tarball was not saved as trova-la-vilp-9.1.0.tar.gz"
[ -e "$work/trova-la-vilp_9.1.0.orig.tar.gz" ] || fail "no trova-la-vilp_9.1.0.orig.tar.gz for the source package"
cmp -s "$work/trova-la-vilp-9.1.0.tar.gz" "$site/$project/archive/refs/tags/v9.1.0.tar.gz" ||
    fail "the saved tarball is not the tag's"
[ "$failures" -eq 0 ] || exit 1
echo "debian/watch finds the newest release tag, v9.1.0, past v9.2.0-rc1 and 'nightly', and saves it as trova-la-vilp-9.1.0.tar.gz"
