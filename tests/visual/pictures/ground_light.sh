#!/usr/bin/env bash
# The ground below the horizon and the sun as a light, through nephora-cli export cube: an HDR
# panorama with the ground has no black pixel, meets the sky at the horizon, and its ground is the
# albedo / π of the light the sky and the sun throw on it (worked out here from the panorama's own
# sky and the sun file); its spherical harmonics light a downward surface with albedo × the light
# from above; the sun file puts the sun where the panorama draws it, in the documented frames.
#   bash ground_light.sh /path/to/nephora-cli
source "$(dirname "$0")/../../tools/lib.sh" "$@"
export PYTHONPATH="$(cd "$(dirname "$0")/../../tools/cubemap" && pwd)"

# A clear sky (no cloud) at 15:00 on 21 June at 53° N, seen from the view's camera (1 m up).
export_sky() { # BASE EXTRA-ARGS...
    local base=$1
    shift
    run export cube --out "$work/$base" --hdr --size 64 --samples 1 --date 2007-06-21 --hour 15 \
        --equirect "$work/$base.hdr" --equirect-width 256 --sh "$work/$base-sh.json" "$@"
    [ "$status" -eq 0 ] || fail "export cube $base $* exits $status"
}

export_sky ground --ground 0.3 --sun-file
export_sky bare
export_sky bare-again --ground 0
export_sky sun --include-sun --sun-file

# Ground off, and a ground that reflects nothing, draw the same picture: the haze alone.
cmp -s "$work/bare.hdr" "$work/bare-again.hdr" || fail "a ground of albedo 0 is not the sky without a ground"
[ -e "$work/bare_sun.json" ] && fail "a sun file was written without --sun-file"

python3 - "$work" <<'PY' || fail "the ground is not lit as the sky and the sun light it"
import json, math, sys
import cubefiles as c
work = sys.argv[1]
width, height, ground = c.read_hdr(work + "/ground.hdr")
_, _, bare = c.read_hdr(work + "/bare.hdr")
sun = json.load(open(work + "/ground_sun.json"))
luminance = lambda p: 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]
errors = []

# No pixel is black; without the ground the lower half is all but black.
black = sum(1 for row in ground for p in row if max(p) == 0)
if black:
    errors.append("%d black pixels with the ground" % black)
lower = [luminance(p) for row in bare[height // 2 + 2:] for p in row]
upper = [luminance(p) for row in bare[:height // 2 - 2] for p in row]
if not sum(lower) / len(lower) < 0.01 * sum(upper) / len(upper):
    errors.append("without the ground the lower half is not dark")

# The light on the ground, from the panorama's upper half (L cos θ dω, row by row) and the sun's
# direct light on a horizontal surface from the sun file.
sky = [0.0, 0.0, 0.0]
for y in range(height // 2):
    latitude = math.pi / 2 - math.pi * (y + 0.5) / height
    weight = math.sin(latitude) * math.cos(latitude) * (math.pi / height) * (2 * math.pi / width)
    for p in ground[y]:
        for k in range(3):
            sky[k] += weight * p[k]
albedo = 0.3
expected = [albedo / math.pi * (sky[k] + sun["horizontal_irradiance_rgb"][k]) for k in range(3)]
nadir = [sum(p[k] for p in ground[-1]) / width for k in range(3)]
for k in range(3):
    if abs(nadir[k] - expected[k]) > 0.05 * expected[k]:
        errors.append("straight down channel %d is %.4f, albedo / pi x the light on the ground %.4f" %
                      (k, nadir[k], expected[k]))
# The sky file's own figure of the sky's light agrees with the panorama's.
for k in range(3):
    if abs(sun["sky_horizontal_irradiance_rgb"][k] - sky[k]) > 0.05 * sky[k]:
        errors.append("sky irradiance channel %d: file %.4f, panorama %.4f" %
                      (k, sun["sky_horizontal_irradiance_rgb"][k], sky[k]))

# The horizon: no dark or bright line between sky and ground. Seen from 1 m up the ground is near
# (a few km at the horizon), so it meets the sky with the step of a real horizon, not a fade into
# haze: 18 % here (ground brighter) for a sky row and a ground row 0.7° either side.
row_mean = lambda rows, y: sum(luminance(p) for p in rows[y]) / width
above, below = row_mean(ground, height // 2 - 1), row_mean(ground, height // 2)
print("horizon: above %.4f, below %.4f; nadir %s, expected %s" % (above, below, nadir, expected))
if abs(below - above) > 0.25 * above:
    errors.append("a step at the horizon: above %.4f, below %.4f" % (above, below))
if errors:
    raise SystemExit("\n".join(errors))
PY

python3 - "$work" <<'PY' || fail "the spherical harmonics do not light a downward surface with the ground"
import json, sys
work = sys.argv[1]
def irradiance(path, normal):
    sh = json.load(open(path))
    x, y, z = normal
    basis = [0.282095, 0.488603 * y, 0.488603 * z, 0.488603 * x, 1.092548 * x * y, 1.092548 * y * z,
             0.315392 * (3 * z * z - 1), 1.092548 * x * z, 0.546274 * (x * x - y * y)]
    return [sum(c[k] * b for c, b in zip(sh["irradiance"], basis)) for k in range(3)]
sun = json.load(open(work + "/ground_sun.json"))
up, down = irradiance(work + "/ground-sh.json", (0, 1, 0)), irradiance(work + "/ground-sh.json", (0, -1, 0))
bare_down = irradiance(work + "/bare-sh.json", (0, -1, 0))
errors = []
for k in range(3):
    # The ground reflects the sky's light (in the harmonics) and the sun's (in the sun file).
    expected = 0.3 * (up[k] + sun["horizontal_irradiance_rgb"][k])
    if abs(down[k] - expected) > 0.1 * expected:
        errors.append("downward irradiance channel %d: %.4f, albedo x the light from above %.4f" %
                      (k, down[k], expected))
    if not bare_down[k] < 0.05 * down[k]:
        errors.append("without the ground the downward irradiance is %.4f" % bare_down[k])
if errors:
    raise SystemExit("\n".join(errors))
PY

# The sun file agrees with `sky sun` and with where the panorama draws the sun.
run sky sun --date 2007-06-21 --hour 15 --json
[ "$status" -eq 0 ] || fail "sky sun exits $status"
python3 - "$work" "$work/stdout" <<'PY' || fail "the sun file does not place the sun where it is drawn"
import json, math, sys
import cubefiles as c
work, answer = sys.argv[1], json.load(open(sys.argv[2]))
sun = json.load(open(work + "/sun_sun.json"))
errors = []
world = answer["direction_to_sun"]
if max(abs(a - b) for a, b in zip(sun["direction_to_sun_world"], world)) > 1e-5:
    errors.append("world direction %s, sky sun says %s" % (sun["direction_to_sun_world"], world))
# Engine frame of the files: (east, up, north) is (world x, world z, world y).
if max(abs(a - b) for a, b in zip(sun["direction_to_sun"], c.engine(world))) > 1e-5:
    errors.append("engine direction %s, expected %s" % (sun["direction_to_sun"], c.engine(world)))
if abs(sun["elevation_degrees"] - answer["elevation_degrees"]) > 1e-3:
    errors.append("elevation %s, sky sun says %s" % (sun["elevation_degrees"], answer["elevation_degrees"]))

# The panorama's pixel of an engine direction: longitude atan2(x, z) across from -180°, latitude
# asin(y) down from the zenith.
width, height, rows = c.read_hdr(work + "/sun.hdr")
x, y, z = sun["direction_to_sun"]
column = (math.atan2(x, z) + math.pi) / (2 * math.pi) * width - 0.5
row = (math.pi / 2 - math.asin(y)) / math.pi * height - 0.5
# Where the sun is drawn: the brightest pixels of what it adds to the sky (the flare is drawn at the
# brightness the view gives it, which the bright horizon of an HDR sky can outshine).
_, _, sky = c.read_hdr(work + "/bare.hdr")
luminance = lambda p: 0.2126 * p[0] + 0.7152 * p[1] + 0.0722 * p[2]
added = [[luminance(p) - luminance(q) for p, q in zip(r, s)] for r, s in zip(rows, sky)]
peak = max(max(r) for r in added)
bright = [(i, j) for j, r in enumerate(added) for i, a in enumerate(r) if a >= 0.9 * peak]
drawn_column = sum(i for i, _ in bright) / len(bright)
drawn_row = sum(j for _, j in bright) / len(bright)
print("sun at column %.2f row %.2f; drawn at %.2f, %.2f (%d pixels)" %
      (column, row, drawn_column, drawn_row, len(bright)))
if abs(drawn_column - column) > 1 or abs(drawn_row - row) > 1:
    errors.append("the sun file puts the sun at (%.2f, %.2f), the panorama draws it at (%.2f, %.2f)" %
                  (column, row, drawn_column, drawn_row))
# The light in lux: the sun's and the sky's, in the documented scale.
if not 1000 < sun["horizontal_illuminance_lux"] < 120000 or not 0 < sun["sky_horizontal_illuminance_lux"]:
    errors.append("illuminances %s, %s" % (sun["horizontal_illuminance_lux"], sun["sky_horizontal_illuminance_lux"]))
if errors:
    raise SystemExit("\n".join(errors))
PY
# A time-lapse writes a sun file beside each step's output, and only for cube maps and panoramas.
run export timelapse --kind equirect --from 09:00 --to 09:30 --step 30 --out "$work/lapse_%04d.hdr" --size 16 \
    --samples 1 --sun-file
[ "$status" -eq 0 ] || fail "export timelapse --sun-file exits $status"
python3 - "$work" <<'PY' || fail "the time-lapse's sun files do not follow the sun"
import json, sys
first, second = (json.load(open("%s/lapse_%04d_sun.json" % (sys.argv[1], step))) for step in (0, 1))
if not second["elevation_degrees"] > first["elevation_degrees"]:
    raise SystemExit("the morning sun does not rise: %s, %s" % (first["elevation_degrees"], second["elevation_degrees"]))
PY
run export timelapse --kind gradient --from 09:00 --to 09:30 --step 30 --out "$work/g_%04d.png" --sun-file
[ "$status" -eq 2 ] || fail "--sun-file with gradients exits $status, not 2"
echo "ground_light: ok"
