#!/usr/bin/env bash
# nephora-cli sky sun: the default sky's noon sun, the 2017 eclipse's sun (longitude east positive,
# time zone subtracted), the text form, and the answers to options out of range.
# Usage: bash sky_sun.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

# The defaults: 53° north, day 277, 12:00 in time zone 0 at longitude 0.
run sky sun --json
[ "$status" -eq 0 ] || fail "sky sun --json exited with $status"
python3 -c '
import json, math, sys
d = json.load(sys.stdin)
def near(a, b, t): return abs(a - b) <= t
if not near(math.degrees(d["elevation"]), 32.18, 0.02): sys.exit("elevation %r" % d["elevation"])
if not near(math.degrees(d["azimuth"]), 3.32, 0.02): sys.exit("azimuth %r" % d["azimuth"])
if not near(d["elevation_degrees"], math.degrees(d["elevation"]), 1e-9): sys.exit("degrees disagree")
# World axes x east, y north, z up: the noon sun stands in the south, a little to the west, so
# its light travels north, a little east, and down.
s = d["light_direction"]
for got, want in zip(s, (0.049, 0.845, -0.533)):
    if not near(got, want, 0.001): sys.exit("light direction %r" % s)
if any(not near(a, -b, 1e-12) for a, b in zip(d["direction_to_sun"], s)): sys.exit("direction to sun is not -S")
' <"$work/stdout" || fail "the default noon sun is wrong"

# The total eclipse of 2017-08-21, 18:26 UT, in Kentucky (clock 13:26 at -5 hours): 64° high.
run sky sun --year 2017 --day 232 --hour 13.43333 --timezone -5 --latitude 36.97 --longitude -87.67 --json
[ "$status" -eq 0 ] || fail "sky sun at the eclipse exited with $status"
python3 -c '
import json, sys
d = json.load(sys.stdin)
if abs(d["elevation_degrees"] - 63.9) > 1.0: sys.exit("elevation %r degrees" % d["elevation_degrees"])
' <"$work/stdout" || fail "the eclipse sun is not 64 degrees high"

run sky sun --latitude -33.87 --longitude 151.21 --timezone 11 --day 0 --year 2019
[ "$status" -eq 0 ] || fail "sky sun (text) exited with $status"
for label in "azimuth" "elevation" "light direction" "direction to sun"; do
    grep -q "^$label " "$work/stdout" || fail "the text answer has no $label line"
done
grep -q "2019-01-01 12:00" "$work/stdout" || fail "the text answer does not name the moment"

# Out of range or not a number: one line on standard error, status 2.
for arguments in "--day 365" "--hour 25" "--timezone 12" "--latitude 91" "--longitude -181" "--hour noon"; do
    # shellcheck disable=SC2086
    run sky sun $arguments
    [ "$status" -eq 2 ] || fail "sky sun $arguments exited with $status, not 2"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "sky sun $arguments did not write one line of error"
    [ -s "$work/stdout" ] && fail "sky sun $arguments wrote an answer"
done
exit 0
