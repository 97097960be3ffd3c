#!/usr/bin/env bash
# nephora-cli sky gradient: each image type read back by ImageMagick with its size and type, row 0
# the zenith colour that `sky colour` gives, the Radiance file's floats, and the refusals.
# Usage: bash sky_gradient.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"
command -v convert >/dev/null && command -v identify >/dev/null || { echo "SKIP: ImageMagick is not installed"; exit 0; }

# The zenith colour of the default sky, as the images must hold it in row 0.
run sky colour --azimuth 0 --elevation 90 --json
[ "$status" -eq 0 ] || fail "sky colour exited with $status"
zenith=$(python3 -c 'import json, sys; print(" ".join(str(c) for c in json.load(sys.stdin)["colour"]))' <"$work/stdout")

# Row r of column 0 as "R G B" in 0 … 1, read by ImageMagick.
pixel() {
    convert "$1" -format "%[fx:p{0,$2}.r] %[fx:p{0,$2}.g] %[fx:p{0,$2}.b]" info:
}

for type in png tga jpg hdr; do
    file="$work/gradient.$type"
    run sky gradient --out "$file" --rows 9 --columns 12
    [ "$status" -eq 0 ] || fail "sky gradient .$type exited with $status"
    info=$(identify -format '%m %w %h' "$file") || fail "ImageMagick cannot read the .$type image"
    expected_format=$(echo "$type" | tr a-z A-Z | sed 's/JPG/JPEG/')
    [ "$info" = "$expected_format 12 9" ] || fail ".$type image reads back as '$info'"
    # 8-bit types hold trunc(255 c); jpg is lossy; hdr holds RGBE floats (about 1% steps).
    python3 - "$type" "$zenith" "$(pixel "$file" 0)" "$(pixel "$file" 8)" <<'PY' || fail ".$type row 0 is not the zenith"
import sys
kind, zenith, top, bottom = sys.argv[1], [float(v) for v in sys.argv[2].split()], sys.argv[3].split(), sys.argv[4].split()
top = [float(v) for v in top]
want = [min(c, 1.0) for c in zenith] if kind != "hdr" else zenith
tolerance = {"png": 1.5 / 255, "tga": 1.5 / 255, "jpg": 12 / 255, "hdr": 0.02 * max(zenith)}[kind]
if any(abs(a - b) > tolerance for a, b in zip(top, want)):
    sys.exit("row 0 %r, zenith %r" % (top, want))
if top == [float(v) for v in bottom]:
    sys.exit("the nadir row equals the zenith row")
PY
done

# The Radiance file keeps colours above 1: the horizon row at exposure 4, decoded here (fewer
# than 8 columns are stored as flat RGBE texels).
run sky gradient --out "$work/bright.hdr" --rows 9 --columns 4 --exposure 4
[ "$status" -eq 0 ] || fail "sky gradient --exposure 4 exited with $status"
python3 - "$work/bright.hdr" <<'PY' || fail "the .hdr image did not keep its floats"
import math, sys
data = open(sys.argv[1], "rb").read()
header, _, rest = data.partition(b"\n\n")
size, _, texels = rest.partition(b"\n")
assert b"FORMAT=32-bit_rle_rgbe" in header and size == b"-Y 9 +X 4", (header, size)
def texel(row, column):
    r, g, b, e = texels[4 * (row * 4 + column):4 * (row * 4 + column) + 4]
    return [0.0] * 3 if e == 0 else [c * math.ldexp(1.0, e - 136) for c in (r, g, b)]
if not max(texel(3, 0)) > 1.5: sys.exit("horizon %r is not above 1" % texel(3, 0))
if not max(texel(0, 0)) < 1.5: sys.exit("zenith %r" % texel(0, 0))
PY

run sky gradient --out "$work/gradient.png" --rows 3 --columns 2 --json
[ "$status" -eq 0 ] || fail "sky gradient --json exited with $status"
python3 -c 'import json, sys; d = json.load(sys.stdin); assert d["rows"] == 3 and d["columns"] == 2 and len(d["zenith"]) == 3' \
    <"$work/stdout" || fail "the JSON answer is incomplete"

# Refusals: one line on standard error, status 2, no file.
for arguments in "--out $work/x.bmp" "--out $work/x" "--out $work/x.png --rows 1" \
                 "--out $work/x.png --columns 0" "--out $work/x.png --exposure -1" "--rows 4"; do
    # shellcheck disable=SC2086
    run sky gradient $arguments
    [ "$status" -eq 2 ] || fail "sky gradient $arguments exited with $status, not 2"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "sky gradient $arguments did not write one line of error"
done
[ -e "$work/x.bmp" ] && fail "a refused .bmp was written"
# An output that cannot be written: status 4, one line.
run sky gradient --out "$work/no/such/dir/x.png"
[ "$status" -eq 4 ] && [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "sky gradient into a missing folder exited $status"
exit 0
