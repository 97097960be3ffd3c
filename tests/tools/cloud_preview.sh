#!/usr/bin/env bash
# nephora-cli cloud preview: a top-down PNG of the lit cloud field, one pixel per grid column.
#   bash cloud_preview.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

# Width, height, colour type and bit depth from the PNG header, and the mean RGB of the pixels.
describe() {
    python3 - "$1" <<'PY'
import struct, sys, zlib
data = open(sys.argv[1], "rb").read()
assert data[:8] == b"\x89PNG\r\n\x1a\n", "not a PNG"
pos, idat = 8, b""
while pos < len(data):
    length, kind = struct.unpack(">I4s", data[pos:pos + 8])
    body = data[pos + 8:pos + 8 + length]
    if kind == b"IHDR":
        width, height, depth, colour = struct.unpack(">IIBB", body[:10])
    elif kind == b"IDAT":
        idat += body
    pos += 12 + length
raw = zlib.decompress(idat)
stride = width * 3
rows, previous = [], bytearray(stride)
for r in range(height):
    kind, line = raw[r * (stride + 1)], bytearray(raw[r * (stride + 1) + 1:(r + 1) * (stride + 1)])
    for i in range(stride):
        a = line[i - 3] if i >= 3 else 0
        b = previous[i]
        c = previous[i - 3] if i >= 3 else 0
        if kind == 1: line[i] = (line[i] + a) & 255
        elif kind == 2: line[i] = (line[i] + b) & 255
        elif kind == 3: line[i] = (line[i] + (a + b) // 2) & 255
        elif kind == 4:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    rows.append(line)
    previous = line
pixels = [(row[i], row[i + 1], row[i + 2]) for row in rows for i in range(0, stride, 3)]
mean = [sum(p[c] for p in pixels) / len(pixels) for c in range(3)]
grey = sum(1 for p in pixels if abs(p[0] - p[2]) < 8)
print(width, height, depth, colour, " ".join("%.1f" % m for m in mean), grey)
PY
}

grid="--set GridWidth=64 --set GridLength=32 --set GridHeight=8 --set NoiseScale=8 --set MarchSteps=10"

# An empty sky (no humidity): every pixel is the sky-blue ground.
"$cli" cloud generate $grid --set Humidity=0 --out "$work/clear.cloudgrid" > /dev/null || fail "generate clear"
run cloud preview "$work/clear.cloudgrid" --out "$work/clear.png"
[ "$status" -eq 0 ] || fail "preview of a clear sky exits $status"
read -r w h depth colour r g b grey <<< "$(describe "$work/clear.png")"
[ "$w $h $depth $colour" = "64 32 8 2" ] || fail "clear.png is ${w}x$h depth $depth colour type $colour"
[ "$r $g $b" = "135.0 206.0 234.0" ] || fail "a clear sky should be sky blue everywhere, mean $r $g $b"

# A cloudy field: cloud whitens part of the picture; the same input gives the same bytes.
"$cli" cloud generate $grid --set Humidity=0.6 --set Activation=0.05 --set Density=0.01 \
    --out "$work/cloudy.cloudgrid" > /dev/null || fail "generate cloudy"
run cloud preview "$work/cloudy.cloudgrid" --out "$work/a.png" --sun-azimuth 120 --sun-elevation 30
[ "$status" -eq 0 ] || fail "preview exits $status"
run cloud preview "$work/cloudy.cloudgrid" --out "$work/b.png" --sun-azimuth 120 --sun-elevation 30
cmp -s "$work/a.png" "$work/b.png" || fail "two previews of one cloud differ"
read -r w h depth colour r g b grey <<< "$(describe "$work/a.png")"
[ "$w $h" = "64 32" ] || fail "a.png is ${w}x$h"
python3 -c "import sys; sys.exit(0 if float('$r') > 140 and $grey > 0 else 1)" \
    || fail "a cloudy field should show grey-white cloud over the blue (mean $r $g $b, $grey grey pixels)"

# A low sun leaves the cloud darker than a high one.
run cloud preview "$work/cloudy.cloudgrid" --out "$work/low.png" --sun-azimuth 120 --sun-elevation 3
[ "$status" -eq 0 ] || fail "low-sun preview exits $status"
read -r _ _ _ _ lr _ _ _ <<< "$(describe "$work/low.png")"
python3 -c "import sys; sys.exit(0 if float('$lr') < float('$r') else 1)" \
    || fail "a low sun should darken the cloud ($lr vs $r)"

# A ".cloud" file holds no cells: the preview grows them from its properties.
"$cli" cloud convert "$work/cloudy.cloudgrid" "$work/cloudy.cloud"
run cloud preview "$work/cloudy.cloud" --out "$work/c.png"
[ "$status" -eq 0 ] && [ -s "$work/c.png" ] || fail "preview of a .cloud file"

# Errors: one line on standard error, exit status 2.
for args in "$work/missing.cloud --out $work/x.png" "$work/cloudy.cloudgrid --out $work/x.jpg" \
            "$work/cloudy.cloudgrid"; do
    run cloud preview $args
    [ "$status" -eq 2 ] || fail "preview $args exits $status, expected 2"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "preview $args should say one line on standard error"
done
# An output that cannot be written: status 4, one line.
run cloud preview "$work/cloudy.cloudgrid" --out "$work/no/such/dir/x.png"
[ "$status" -eq 4 ] && [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "preview into a missing folder exits $status"
echo "cloud_preview: ok"
