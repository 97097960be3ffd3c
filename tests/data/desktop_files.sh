#!/usr/bin/env bash
# The desktop integration files: nephora.desktop is a valid Desktop Entry that starts nephora with
# a file and claims exactly the MIME types that nephora-mime.xml defines; nephora-mime.xml is
# well-formed, and a MIME database built from it and the system's freedesktop.org package types
# a.cloud, a.cloud.xml and a.cloudgrid as Nephora documents (the XML one above plain *.xml, and a
# sub-class of application/xml).
# Usage: bash desktop_files.sh [DESKTOP_DIR]   (default: data/desktop of this repository)
set -euo pipefail
dir=${1:-"$(dirname "$0")/../../data/desktop"}
entry=$dir/nephora.desktop
mime=$dir/nephora-mime.xml
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }
for tool in desktop-file-validate xmllint update-mime-database; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done
system_types=/usr/share/mime/packages/freedesktop.org.xml
[ -r "$system_types" ] || { echo "SKIP: $system_types is missing"; exit 0; }

desktop-file-validate "$entry" >"$work/validate" 2>&1 || fail "desktop-file-validate: $(cat "$work/validate")"
[ ! -s "$work/validate" ] || fail "desktop-file-validate warns: $(cat "$work/validate")"
key() { sed -n "s/^$1=//p" "$entry"; }
[ "$(key Exec)" = "nephora %f" ] || fail "Exec is '$(key Exec)'"
[ "$(key Icon)" = nephora ] || fail "Icon is '$(key Icon)'"

xmllint --noout "$mime" 2>"$work/xmllint" || fail "xmllint: $(cat "$work/xmllint")"
defined=$(xmllint --xpath '//*[local-name()="mime-type"]/@type' "$mime" | sed 's/ *type="\([^"]*\)"/\1\n/g' | sed '/^$/d' | sort)
claimed=$(key MimeType | tr ';' '\n' | sed '/^$/d' | sort)
[ "$defined" = "$claimed" ] || fail "the entry claims '$(echo $claimed)' but the package defines '$(echo $defined)'"
[ "$(echo "$defined" | wc -l)" -eq 3 ] || fail "expected three types, found: $defined"

# A private MIME database: the system's types plus ours.
mkdir -p "$work/mime/packages"
cp "$system_types" "$mime" "$work/mime/packages/"
update-mime-database "$work/mime" >"$work/update" 2>&1 || fail "update-mime-database: $(cat "$work/update")"
globs=$work/mime/globs2 # lines weight:type:pattern
weight() { awk -F: -v t="$1" -v p="$2" '$2 == t && $3 == p { print $1 }' "$globs"; }
[ -n "$(weight application/x-nephora-cloud '*.cloud')" ] || fail "*.cloud is not application/x-nephora-cloud"
[ -n "$(weight application/x-nephora-cloudgrid '*.cloudgrid')" ] || fail "*.cloudgrid is not application/x-nephora-cloudgrid"
ours=$(weight application/x-nephora-cloud-xml '*.cloud.xml')
xml=$(weight application/xml '*.xml')
[ -n "$ours" ] && [ -n "$xml" ] || fail "*.cloud.xml ('$ours') or *.xml ('$xml') is not in the database"
[ "$ours" -gt "$xml" ] || fail "*.cloud.xml weighs $ours, not more than *.xml ($xml)"
grep -qx 'application/x-nephora-cloud-xml application/xml' "$work/mime/subclasses" ||
    fail "application/x-nephora-cloud-xml is not a sub-class of application/xml"
for type in $defined; do
    comment=$(xmllint --xpath "string(//*[local-name()='mime-type'][@type='$type']/*[local-name()='comment'])" "$mime")
    [ -n "$comment" ] || fail "$type has no comment"
done
echo "desktop files: $(echo $defined)"
