#!/bin/sh
# Validates the metainfo file as strictly as appstreamcli can (--pedantic)
# and checks that every summary fits a software centre's tile (35 characters;
# Debian 12's appstreamcli does not check it). Fails on every note but the
# known ones:
#   cid-contains-uppercase-letter  the reverse-DNS id keeps the capitals it
#                                  has everywhere: desktop entry, icons, window
#   unknown-tag developer          Debian 12's AppStream 0.16 predates <developer>
#   developer-name-tag-deprecated  AppStream 1.0 (Debian 13) reads <developer>;
#                                  <developer_name> stays for Debian 12's 0.16
#
#   check-metainfo.sh METAINFO
set -u
if [ $# -ne 1 ]; then
    echo "usage: $0 METAINFO" >&2
    exit 2
fi
if ! command -v appstreamcli >/dev/null 2>&1; then
    echo "SKIP: appstreamcli not installed"
    exit 77
fi

output=$(appstreamcli validate --pedantic --no-net --no-color "$1" 2>&1)
status=$?
echo "$output"
[ "$status" -eq 0 ] || { echo "FAIL: appstreamcli validate exited with $status"; exit 1; }

unexplained=$(echo "$output" |
    grep -E '^[EWIP]: ' |
    grep -v -E '^P: [^ ]+ cid-contains-uppercase-letter$' |
    grep -v -E '^I: [^ ]+ unknown-tag developer$' |
    grep -v -E '^I: [^ ]+ developer-name-tag-deprecated$')
# A list is translated item by item (po/ merged at build time); a translated
# <ul> or <ol> is an error for newer AppStream, which Debian 12's accepts.
translated_lists=$(grep -n -E '<(ul|ol)[^>]*xml:lang' "$1")
too_long=$(sed -n 's|.*<summary[^>]*>\(.*\)</summary>.*|\1|p' "$1" |
    while IFS= read -r summary; do
        [ "$(printf '%s' "$summary" | wc -m)" -le 35 ] || echo "$summary"
    done)
if [ -n "$too_long" ]; then
    echo "FAIL: summaries longer than 35 characters:"
    echo "$too_long"
    exit 1
fi

if [ -n "$translated_lists" ]; then
    echo "FAIL: lists translated as a whole, not item by item:"
    echo "$translated_lists"
    exit 1
fi

if [ -n "$unexplained" ]; then
    echo "FAIL: notes nobody has explained:"
    echo "$unexplained"
    exit 1
fi
