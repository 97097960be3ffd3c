#!/usr/bin/env bash
# nephora-cli props: a node file's rows as the property panel lists them, writing values through the
# property path, the refusals, the shipped presets, and the XML cloud document against the binary one.
source "$(dirname "$0")/lib.sh" "$@"
presets="$(dirname "$0")/../../data/Cloud Presets"

run cloud new "$work/a.cloud.xml"
[ "$status" -eq 0 ] || fail "cloud new .cloud.xml exited with $status"
run props "$work/a.cloud.xml"
[ "$status" -eq 0 ] || fail "props exited with $status"
# The grid part: its read-only values first, then Detail before the three sizes, its end and
# Generation right before MarchSteps.
sed -n '/^  velk::clouds::CellularCloudGrid$/,/MarchSteps/p' "$work/stdout" | grep -v 'read-only)$' |
    tr -d ' ' | tr '\n' '|' |
    grep -q '^velk::clouds::CellularCloudGrid|\[Detail\]|GridLength=.*|GridWidth=.*|GridHeight=.*|\[endDetail\]|\[Generation\]|MarchSteps=' ||
    fail "grid rows out of order"
grep -q '^    MemoryUsage = [0-9]*  (unsigned int, read-only)$' "$work/stdout" || fail "no read-only MemoryUsage row"
grep -q '^  NumLines = 12  (unsigned int, read-only)$' "$work/stdout" || fail "no read-only NumLines row"
grep -q '^  action MarchOneStep$' "$work/stdout" || fail "no MarchOneStep action row"
grep -q 'Humidity = 0.4  (float, 0 .. 1)' "$work/stdout" || fail "Humidity row"

# Writing goes through the setters: their range's bounds are values, texts convert.
run props "$work/a.cloud.xml" set Humidity=1 GridLength=64 Wrap=false --out "$work/b.cloud.xml"
[ "$status" -eq 0 ] || fail "props set exited with $status"
run props "$work/b.cloud.xml"
grep -q 'Humidity = 1  (float' "$work/stdout" || fail "Humidity not 1"
grep -q 'GridLength = 64 ' "$work/stdout" || fail "GridLength not 64"
grep -q 'Wrap = 0 ' "$work/stdout" || fail "Wrap not false"

# Refusals: one line on standard error, status 2, the file untouched (assignments.sh goes through
# the kinds of values refused).
cp "$work/b.cloud.xml" "$work/kept.xml"
for args in "set NoSuchThing=1" "set MemoryUsage=5" "set Humidity" "set Humidity=1.5" "set GridLength=abc64x" \
    "set Wrap=true GridLength=abc64x" "frobnicate"; do
    # shellcheck disable=SC2086
    run props "$work/b.cloud.xml" $args
    [ "$status" -eq 2 ] || fail "props $args exited with $status"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "props $args: not one line on stderr"
done
run props "$work/b.cloud.xml" set MemoryUsage=5
grep -q 'read-only property: MemoryUsage' "$work/stderr" || fail "setting a read-only row does not say so"
cmp -s "$work/b.cloud.xml" "$work/kept.xml" || fail "a refused set changed the file"
printf '<Graph/><Class Type="velk:clouds:CellularCloudNode"><Property Name="Humidity"' >"$work/broken.xml"
run props "$work/broken.xml"
[ "$status" -eq 2 ] || fail "a malformed file exited with $status"
grep -q 'broken.xml' "$work/stderr" || fail "the message does not name the file"
run props "$work/missing.xml"
[ "$status" -eq 2 ] || fail "a missing file exited with $status"

# Every shipped preset loads without a message.
for preset in "$presets"/*.cloud.xml; do
    run props "$preset"
    [ "$status" -eq 0 ] && [ ! -s "$work/stderr" ] || fail "preset $(basename "$preset") did not load cleanly"
done
[ -f "$presets/Example.cloud.xml" ] || fail "no Example.cloud.xml preset"

# The XML document holds the same values as the binary one.
run cloud convert "$work/b.cloud.xml" "$work/b.cloud"
[ "$status" -eq 0 ] || fail "convert to .cloud exited with $status"
run cloud convert "$work/b.cloud" "$work/c.cloud.xml"
run props "$work/b.cloud.xml"; cp "$work/stdout" "$work/from-xml"
run props "$work/c.cloud.xml"
diff -q "$work/from-xml" "$work/stdout" >/dev/null || fail "XML and binary round trips differ"
exit 0
