#!/usr/bin/env bash
# Every file nephora-cubemap writes, read back by an independent reader: nvddsinfo (the cube-map
# bits, six faces, format, size, mip count), nvdecompress (DXT faces, against the same face stored
# uncompressed), ImageMagick (cross and panoramas), exrheader (the .exr panorama); the export
# pane's own example command line as it stands; the spherical harmonics of a constant sky.
# Usage: bash files.sh /path/to/nephora-cubemap
source "$(dirname "$0")/../lib.sh" "$@"
export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)"
cd "$work"
for tool in nvddsinfo nvdecompress identify compare exrheader; do
    command -v "$tool" >/dev/null || { echo "SKIP: $tool is not installed"; exit 0; }
done

# A sky like the export's: blue above, a bright horizon, soft clouds, darker ground.
python3 - <<'PY'
import math, cubefiles as c
def sky(d):
    x, y, z = c.normalised(d)
    if z < 0:
        return (0.25 + 0.1 * z, 0.22 + 0.1 * z, 0.2, 1.0)
    cloud = max(0.0, math.sin(7 * x + 3 * y) * math.sin(5 * y - 4 * z) * math.sin(6 * z + 2 * x)) ** 0.5
    base = (0.35 + 0.4 * (1 - z), 0.55 + 0.3 * (1 - z), 0.95, 1.0)
    return tuple(b + (0.95 - b) * cloud for b in base[:3]) + (1.0,)
c.write_faces("cloudcube", "tga", 64, sky)
c.write_faces("flat", "tga", 8, lambda d: (0.5, 0.25, 1.0, 1.0))
PY
faces=(-importFaceZNeg:cloudcube_bottom.tga -importFaceZPos:cloudcube_top.tga -importFaceXPos:cloudcube_left.tga
       -importFaceXNeg:cloudcube_right.tga -importFaceYPos:cloudcube_front.tga -importFaceYNeg:cloudcube_back.tga)

# The export pane's example, DXT1, then the other formats and a mip chain.
run "${faces[@]}" -consoleErrorOutput -exportFilename:cloudcube.dds -exportCubeDDS -exportPixelFormat:DXT1 -exit
[ "$status" -eq 0 ] || fail "the export pane's example exited with $status"
for format in DXT5 A8B8G8R8 A16B16G16R16F; do
    run "${faces[@]}" -consoleErrorOutput -exportFilename:$format.dds -exportCubeDDS -exportPixelFormat:$format -exit
    [ "$status" -eq 0 ] || fail "$format exited with $status"
done
run "${faces[@]}" -exportFilename:mips.dds -exportCubeDDS -exportMips -prefilterGGX -exportPixelFormat:DXT1
[ "$status" -eq 0 ] || fail "the prefiltered mip chain exited with $status"

# nvddsinfo: format, size, mips, cube map with all faces.
check_info() { # file fourcc-or-masks mips
    local info
    info=$(nvddsinfo "$1" | tr -d '\0') || fail "nvddsinfo cannot read $1"
    grep -q "Width: 64" <<<"$info" && grep -q "Height: 64" <<<"$info" || fail "$1: not 64 x 64: $info"
    grep -q "DDSCAPS2_CUBEMAP_ALL_FACES" <<<"$info" || fail "$1: not a cube map with six faces"
    grep -q "Mipmap count: $3" <<<"$info" || fail "$1: mip count is not $3"
    grep -qF "$2" <<<"$info" || fail "$1: nvddsinfo does not show $2"
}
check_info cloudcube.dds "FourCC: 'DXT1'" 1
check_info DXT5.dds "FourCC: 'DXT5'" 1
check_info A8B8G8R8.dds "Red mask: 0x000000FF" 1
check_info A16B16G16R16F.dds "FourCC: 'q" 1 # Direct3D format 113
check_info mips.dds "FourCC: 'DXT1'" 7

# nvdecompress decodes each DXT face (cut out as a plain texture) against the uncompressed face.
python3 - <<'PY'
import cubefiles as c
for name in ("cloudcube", "DXT5", "A8B8G8R8"):
    dds = c.read_dds(name + ".dds")
    for face in range(6):
        if dds["format"] == "A8B8G8R8":
            with open("face%d.ppm" % face, "wb") as f:
                f.write(b"P6\n64 64\n255\n" + bytes(round(255 * t[k]) for t in dds["faces"][face][0] for k in range(3)))
        else:
            c.single_face_dds(dds, face, "%s-face%d.dds" % (name, face))
PY
for name in cloudcube DXT5; do
    for face in 0 1 2 3 4 5; do
        nvdecompress "$name-face$face.dds" >/dev/null || fail "nvdecompress cannot decode face $face of $name.dds"
        psnr=$(compare -metric PSNR -channel RGB "$name-face$face.tga" "face$face.ppm" null: 2>&1) || true
        python3 -c "import sys; sys.exit(0 if float('$psnr') >= 35 else 1)" ||
            fail "face $face of $name.dds decodes at $psnr dB PSNR against its source, below 35 dB"
        echo "$name face $face: $psnr dB"
    done
done

# The cross and the panoramas.
run "${faces[@]}" -exportCrossPrefix:cross -exportCubeCross -exportPixelFormat:A16B16G16R16F \
    -exportEquirect:pano.hdr -equirectWidth:256
[ "$status" -eq 0 ] || fail "cross and .hdr panorama exited with $status"
[ "$(identify -format '%m %w %h' cross.pfm)" = "PFM 192 256" ] || fail "the cross does not read as a 192 x 256 PFM"
[ "$(identify -format '%m %w %h' pano.hdr)" = "HDR 256 128" ] || fail "the .hdr panorama does not read as 256 x 128"
run "${faces[@]}" -exportEquirect:pano.png
[ "$status" -eq 0 ] || fail "the .png panorama exited with $status"
[ "$(identify -format '%m %w %h' pano.png)" = "PNG 256 128" ] || fail "the .png panorama is not 4 x the face size wide"
run "${faces[@]}" -exportEquirect:pano.exr -equirectWidth:64
[ "$status" -eq 0 ] || fail "the .exr panorama exited with $status"
exrheader pano.exr >exr.txt || fail "exrheader cannot read the .exr panorama"
grep -q "(0 0) - (63 31)" exr.txt && grep -q "16-bit floating-point" exr.txt || fail "the .exr is not 64 x 32 halves: $(cat exr.txt)"

# Spherical harmonics of a constant sky: the first coefficient alone.
mapfile -t flat < <(printf '%s\n' "${faces[@]}" | sed 's/cloudcube_/flat_/')
run "${flat[@]}" -exportIrradianceSH:sh.json
[ "$status" -eq 0 ] || fail "the spherical harmonics exited with $status"
python3 - <<'PY' || fail "the constant sky's harmonics are wrong"
import json, math
sh = json.load(open("sh.json"))
first = sh["radiance"][0]
want = [c * 0.282095 * 4 * math.pi for c in (128 / 255, 64 / 255, 1.0)]
assert all(abs(a - b) < 1e-3 for a, b in zip(first, want)), (first, want)
assert all(abs(v) < 1e-3 for row in sh["radiance"][1:] for v in row), sh["radiance"]
assert abs(sh["cosineLobe"][0] - math.pi) < 1e-9 and abs(sh["cosineLobe"][4] - math.pi / 4) < 1e-9
PY
exit 0
