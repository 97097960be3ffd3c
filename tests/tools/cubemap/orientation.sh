#!/usr/bin/env bash
# nephora-cubemap puts every direction where the conventions say: faces whose colour encodes their
# world direction (made here from the export's face contract) go through the designed command
# lines; the DDS cube, sampled with Direct3D's face selection in the frame x east, y up, z north,
# and the vertical cross give each direction its own colour, on every face, edge and corner.
# Usage: bash orientation.sh /path/to/nephora-cubemap
source "$(dirname "$0")/../lib.sh" "$@"
export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)"
cd "$work"

python3 - <<'PY' >faces.txt
import cubefiles
sky = lambda d: cubefiles.code(d) + (1.0,)
print("\n".join(cubefiles.write_faces("sky", "tga", 32, sky)))
print("\n".join(cubefiles.write_faces("bright", "hdr", 32, lambda d: tuple(4 * c for c in cubefiles.code(d)) + (1.0,))))
PY
mapfile -t tga_faces < <(head -6 faces.txt)
mapfile -t hdr_faces < <(tail -6 faces.txt)

run "${tga_faces[@]}" -consoleErrorOutput -exportFilename:sky.dds -exportCubeDDS -exportPixelFormat:A8B8G8R8 -exit
[ "$status" -eq 0 ] || fail "the A8B8G8R8 cube exited with $status"
run "${hdr_faces[@]}" -consoleErrorOutput -exportFilename:bright.dds -exportCubeDDS -exportPixelFormat:A16B16G16R16F -exit
[ "$status" -eq 0 ] || fail "the A16B16G16R16F cube exited with $status"
run "${tga_faces[@]}" -consoleErrorOutput -exportCrossPrefix:sky -exportCubeCross -exportPixelFormat:A8B8G8R8 -exit
[ "$status" -eq 0 ] || fail "the cross exited with $status"

python3 - <<'PY' || fail "a direction is not where it belongs"
import cubefiles as c
errors = []
def check(what, world, got, scale, tolerance):
    want = [scale * v for v in c.code(world)]
    if any(abs(g - w) > tolerance for g, w in zip(got, want)):
        errors.append("%s: direction %s gives %s, not %s" % (what, world, [round(v, 3) for v in got[:3]], want))

for name, scale, tolerance in (("sky.dds", 1, 1.5 / 32 + 1 / 255), ("bright.dds", 4, 4 * (1.5 / 32 + 0.01))):
    dds = c.read_dds(name)
    assert dds["size"] == 32 and dds["height"] == 32 and dds["mips"] == 1
    faces = [levels[0] for levels in dds["faces"]]
    for world in c.test_directions():
        check(name, world, c.sample(faces, 32, c.engine(world)), scale, tolerance)
    # Named directions: the +Z face's centre is north, +X east, +Y up.
    check(name, (0, 1, 0), faces[4][16 * 32 + 16], scale, tolerance)
    check(name, (1, 0, 0), faces[0][16 * 32 + 16], scale, tolerance)
    check(name, (0, 0, 1), faces[2][16 * 32 + 16], scale, tolerance)

# The cross: 3 x 4 cells of 32; +Y above +Z, -X +Z +X across, then -Y, then -Z turned by 180 degrees.
width, height, rows = c.read_pfm("sky.pfm")
assert (width, height) == (96, 128), (width, height)
cells = {2: (1, 0, False), 1: (0, 1, False), 4: (1, 1, False), 0: (2, 1, False), 3: (1, 2, False), 5: (1, 3, True)}
for world in c.test_directions():
    face, s, t = c.select(c.engine(world))
    column, row = min(int(s * 32), 31), min(int(t * 32), 31)
    x, y, turned = cells[face]
    if turned:
        column, row = 31 - column, 31 - row
    check("sky.pfm", world, rows[32 * y + row][32 * x + column], 1, 1.5 / 32 + 1 / 255)
if rows[0][0] != (0.0, 0.0, 0.0):
    errors.append("outside the cross is not black: %s" % (rows[0][0],))
if errors:
    raise SystemExit("\n".join(errors[:10]))
PY
command -v identify >/dev/null || exit 0
[ "$(identify -format '%m %w %h' sky.pfm)" = "PFM 96 128" ] || fail "ImageMagick does not read the cross as a 96 x 128 PFM"
exit 0
