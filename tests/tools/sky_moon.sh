#!/usr/bin/env bash
# nephora-cli sky moon: the moon covers the sun at the 2017 eclipse, its direction matches its
# angles, and it depends on universal time only.
# Usage: bash sky_moon.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

eclipse=(--year 2017 --day 232 --hour 13.43333 --timezone -5 --latitude 36.97 --longitude -87.67 --json)
run sky sun "${eclipse[@]}"
[ "$status" -eq 0 ] || fail "sky sun at the eclipse exited with $status"
cp "$work/stdout" "$work/sun.json"
run sky moon "${eclipse[@]}"
[ "$status" -eq 0 ] || fail "sky moon at the eclipse exited with $status"
cp "$work/stdout" "$work/moon.json"
python3 - "$work/sun.json" "$work/moon.json" <<'PY' || fail "the moon does not cover the sun at the eclipse"
import json, math, sys
sun = json.load(open(sys.argv[1]))["direction_to_sun"]
moon = json.load(open(sys.argv[2]))
a, e = moon["azimuth"], moon["elevation"]
# World axes x east, y north, z up; the moon's azimuth counts from the south towards the east.
expected = (math.cos(e) * math.sin(a), -math.cos(e) * math.cos(a), math.sin(e))
if any(abs(x - y) > 1e-6 for x, y in zip(moon["direction"], expected)):
    sys.exit("direction %r does not match the angles" % moon["direction"])
angle = math.degrees(math.acos(max(-1.0, min(1.0, sum(x * y for x, y in zip(sun, moon["direction"]))))))
if angle > 1.5:
    sys.exit("moon %.2f degrees from the sun" % angle)
PY

# The same moment written in two time zones gives the same moon.
run sky moon --year 2012 --day 100 --hour 12 --timezone 0 --latitude 40 --longitude 10 --json
cp "$work/stdout" "$work/utc.json"
run sky moon --year 2012 --day 100 --hour 17.5 --timezone 5.5 --latitude 40 --longitude 10 --json
cp "$work/stdout" "$work/zone.json"
python3 - "$work/utc.json" "$work/zone.json" <<'PY' || fail "the moon depends on the time zone, not only on universal time"
import json, sys
a, b = (json.load(open(name)) for name in sys.argv[1:3])
if abs(a["azimuth"] - b["azimuth"]) > 2e-4 or abs(a["elevation"] - b["elevation"]) > 2e-4:
    sys.exit("%r against %r" % (a, b))
PY

run sky moon
[ "$status" -eq 0 ] || fail "sky moon (text) exited with $status"
grep -q "^direction " "$work/stdout" || fail "the text answer has no direction line"

run sky moon --day -1
[ "$status" -eq 2 ] || fail "sky moon --day -1 exited with $status, not 2"
exit 0
