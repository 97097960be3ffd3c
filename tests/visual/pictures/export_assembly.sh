#!/usr/bin/env bash
# nephora-cli export cube --dds --cross --equirect --mips --prefilter --sh: the assembler beside
# nephora-cli joins the faces the view has just written, and every file it makes is read back by an
# independent reader (nvddsinfo, ImageMagick, exrheader); the rendered sky stays upright and
# seamless in the assembled cube; refusals come before the view starts.
#   bash export_assembly.sh /path/to/nephora-cli
source "$(dirname "$0")/../../tools/lib.sh" "$@"
export PYTHONPATH="$(cd "$(dirname "$0")/../../tools/cubemap" && pwd)"
for tool in nvddsinfo identify exrheader; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done

dds_info() { nvddsinfo "$1" 2>&1 | tr -d '\0'; }
check_dds() { # FILE SIZE MIPS FORMAT-TEXT
    local info
    info=$(dds_info "$1")
    grep -q "Width: $2" <<<"$info" && grep -q "Height: $2" <<<"$info" || fail "$1 is not $2 x $2: $info"
    grep -q "DDSCAPS2_CUBEMAP_ALL_FACES" <<<"$info" || fail "$1 is not a cube map with six faces: $info"
    grep -q "Mipmap count: $3" <<<"$info" || fail "$1 does not have $3 mip levels: $info"
    grep -qF "$4" <<<"$info" || fail "$1 is not $4: $info"
}
identify_as() { identify -format "%m %wx%h" "$1" 2>/dev/null || echo "unreadable"; }

# A folder whose name a shell would take apart: the assembler gets every name as it is.
dir="$work/sky 'one' \"two\"; \$(touch pwned)"
mkdir -p "$dir"

# 8-bit faces with the sky: a DXT1 cube with a GGX-prefiltered chain (32, 16, …, 1: six levels),
# the cross, a panorama of a chosen width and the spherical harmonics, from one export.
run export cube --out "$dir/sky.tga" --size 32 --dds --mips --prefilter ggx --cross \
    --equirect "$dir/pano.png" --equirect-width 64 --sh "$dir/sh.json"
[ "$status" -eq 0 ] || fail "export cube with every assembled file exits $status"
check_dds "$dir/sky.dds" 32 6 "FourCC: 'DXT1'"
[ "$(identify_as "$dir/sky.pfm")" = "PFM 96x128" ] || fail "sky.pfm is $(identify_as "$dir/sky.pfm")"
[ "$(identify_as "$dir/pano.png")" = "PNG 64x32" ] || fail "pano.png is $(identify_as "$dir/pano.png")"
python3 - "$dir/sh.json" <<'PY' || fail "sh.json does not hold nine RGB coefficients of a lit sky"
import json, sys
sh = json.load(open(sys.argv[1]))
assert len(sh["radiance"]) == 9 and all(len(c) == 3 for c in sh["radiance"]), sh["radiance"]
assert all(c > 0 for c in sh["radiance"][0]), sh["radiance"][0]
PY
[ ! -e pwned ] && [ ! -e "$work/pwned" ] || fail "a file name was run as a command"

# Clouds without the sky colour need alpha: DXT5, as the export pane asks for.
run export cube --out "$dir/bare.tga" --size 16 --no-sky-colour --dds
[ "$status" -eq 0 ] || fail "export cube --no-sky-colour --dds exits $status"
check_dds "$dir/bare.dds" 16 1 "FourCC: 'DXT5'"

# Float faces: half floats (Direct3D format 113, "q"), an OpenEXR panorama four faces wide.
run export cube --out "$dir/bright" --hdr --size 32 --dds --cross --equirect "$dir/pano.exr"
[ "$status" -eq 0 ] || fail "export cube --hdr with assembled files exits $status"
check_dds "$dir/bright.dds" 32 1 "FourCC: 'q"
[ "$(identify_as "$dir/bright.pfm")" = "PFM 96x128" ] || fail "bright.pfm is $(identify_as "$dir/bright.pfm")"
exrheader "$dir/pano.exr" >"$work/exr.txt" 2>&1 || fail "exrheader cannot read pano.exr"
grep -q "(0 0) - (127 63)" "$work/exr.txt" || fail "pano.exr is not 128 x 64: $(cat "$work/exr.txt")"

# The 8-bit faces of the first export (TGA) uncompressed into a cube by the assembler itself: it
# reads the files' origin as their header states it, as engines do.
cubemap="$(dirname "$cli")/nephora-cubemap"
(cd "$dir" && "$cubemap" -importFaceZNeg:sky_bottom.tga -importFaceZPos:sky_top.tga -importFaceXPos:sky_left.tga \
    -importFaceXNeg:sky_right.tga -importFaceYPos:sky_front.tga -importFaceYNeg:sky_back.tga \
    -exportFilename:sky8.dds -exportCubeDDS -exportPixelFormat:A8B8G8R8 -exit) || fail "the assembler refuses the TGA faces"

# The rendered sky in the assembled cubes, from float and from 8-bit faces (faces +X -X +Y -Y +Z -Z
# looking east, west, up, down, north, south; image down is down on the four around): above the
# horizon is brighter than the ground on each of them, the sky above than the ground below, and
# where two of them meet their edge columns agree.
for cube in "$dir/bright.dds" "$dir/sky8.dds"; do
python3 - "$cube" <<'PY' || fail "the assembled cube $cube is not upright and seamless"
import sys, cubefiles as c
dds = c.read_dds(sys.argv[1])
n = dds["size"]
faces = [[sum(t[:3]) / 3 for t in levels[0]] for levels in dds["faces"]]
at = lambda f, column, row: faces[f][row * n + column]
mean = lambda values: sum(values) / len(values)
errors = []
for f, name in ((0, "east"), (1, "west"), (4, "north"), (5, "south")):
    above = mean([at(f, x, y) for y in range(n // 2 - 2) for x in range(n)])
    below = mean([at(f, x, y) for y in range(n // 2 + 2, n) for x in range(n)])
    if not above > 2 * below + 0.01:
        errors.append("%s: above the horizon %.3f, below %.3f" % (name, above, below))
if not mean(faces[2]) > 2 * mean(faces[3]) + 0.01:
    errors.append("up %.3f is not brighter than down %.3f" % (mean(faces[2]), mean(faces[3])))
# Going round east: north's right edge meets east's left edge, and so on.
for left, right in ((4, 0), (0, 5), (5, 1), (1, 4)):
    step = mean([abs(at(left, n - 1, y) - at(right, 0, y)) for y in range(n)])
    level = mean([abs(at(left, n - 1, y) - at(left, n - 2, y)) for y in range(n)])
    if step > 3 * level + 0.02:
        errors.append("seam between faces %d and %d: %.3f across it, %.3f beside it" % (left, right, step, level))
if errors:
    raise SystemExit("\n".join(errors))
PY
done

# Refused before the view starts: one line, status 2, nothing written.
refused="$work/refused"
mkdir -p "$refused"
for args in "--mips" "--prefilter box --dds" "--equirect $refused/pano.jpg" "--equirect $refused/p.png --equirect-width 33" \
    "--equirect-width 64"; do
    run export cube --out "$refused/x.tga" --size 16 $args
    [ "$status" -eq 2 ] || fail "export cube $args exits $status, expected 2"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "export cube $args should say one line on standard error"
    [ -z "$(ls "$refused")" ] || fail "export cube $args wrote $(ls "$refused")"
done

# The assembler's own refusal is the one line, and its status the command's: here a folder that is
# not there, a file that cannot be written (4).
run export cube --out "$refused/y.tga" --size 16 --sh "$refused/missing/sh.json"
[ "$status" -eq 4 ] || fail "an assembly into a missing folder exits $status, expected 4"
[ "$(wc -l <"$work/stderr")" -eq 1 ] && grep -q "nephora-cubemap: .*missing" "$work/stderr" ||
    fail "the assembler's refusal should be the one line"
echo "export_assembly: ok"
