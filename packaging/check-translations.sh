#!/bin/sh
# Checks that every language in po/ translates the metainfo as it is now:
# each catalogue is well formed, and each text of the English template has a
# translation that is neither missing nor fuzzy. A text changed in the
# template without its translation fails here, not as an English line in an
# Italian listing.
#
# The template's texts are extracted to POT; to bring a catalogue up to date:
#   msgmerge --update po/it.po POT
#
#   check-translations.sh TEMPLATE PO_DIR POT
set -eu
if [ $# -ne 3 ]; then
    echo "usage: $0 TEMPLATE PO_DIR POT" >&2
    exit 2
fi
template=$1 po_dir=$2 pot=$3

# xgettext finds the metainfo's rules by the file name, *.metainfo.xml.
xgettext --from-code=UTF-8 --no-wrap -o "$pot" "$template"

failures=0
for language in $(grep -v '^#' "$po_dir/LINGUAS"); do
    po=$po_dir/$language.po
    echo "$language:"
    msgfmt --check --statistics -o /dev/null "$po" || failures=$((failures + 1))
    # Untranslated and fuzzy entries count as missing.
    msgcmp "$po" "$pot" || failures=$((failures + 1))
done
[ "$failures" -eq 0 ] || { echo "FAIL: see above; the template's texts are in $pot"; exit 1; }
