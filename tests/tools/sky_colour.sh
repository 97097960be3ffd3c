#!/usr/bin/env bash
# nephora-cli sky colour: the default noon sky is blue at the zenith and brighter and paler at the
# horizon, night is black, and the required options are required.
# Usage: bash sky_colour.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

run sky colour --azimuth 0 --elevation 90 --json
[ "$status" -eq 0 ] || fail "sky colour at the zenith exited with $status"
cp "$work/stdout" "$work/zenith.json"
run sky colour --azimuth 90 --elevation 1 --json
[ "$status" -eq 0 ] || fail "sky colour at the horizon exited with $status"
cp "$work/stdout" "$work/horizon.json"
python3 - "$work/zenith.json" "$work/horizon.json" <<'PY' || fail "the noon sky is not blue above and paler below"
import json, sys
zenith, horizon = (json.load(open(name)) for name in sys.argv[1:3])
r, g, b = zenith["colour"]
if not (b > g > r > 0):
    sys.exit("zenith %r is not blue" % zenith["colour"])
if sum(horizon["colour"]) <= sum(zenith["colour"]):
    sys.exit("horizon %r is not brighter than the zenith" % horizon["colour"])
grey = lambda c: min(c) / max(c)
if grey(horizon["colour"]) <= grey(zenith["colour"]):
    sys.exit("horizon %r is not paler than the zenith" % horizon["colour"])
sun = zenith["sunlight"]
if len(sun) != 3 or not all(0 < c < 30 for c in sun) or sun != horizon["sunlight"]:
    sys.exit("sunlight %r" % sun)
PY

# Higher up, the sunlight has crossed less air.
run sky colour --azimuth 0 --elevation 90 --altitude 30 --json
python3 - "$work/zenith.json" "$work/stdout" <<'PY' || fail "sunlight does not grow with altitude"
import json, sys
ground, high = (json.load(open(name))["sunlight"] for name in sys.argv[1:3])
if not all(h > g for h, g in zip(high, ground)):
    sys.exit("%r at 30 km against %r at the ground" % (high, ground))
PY

run sky colour --azimuth 0 --elevation 45 --hour 0 --json
[ "$status" -eq 0 ] || fail "sky colour at midnight exited with $status"
python3 -c '
import json, sys
d = json.load(sys.stdin)
if any(d["colour"]) or any(d["sunlight"]): sys.exit("midnight is not black: %r" % d)
' <"$work/stdout" || fail "the midnight sky is not black"

run sky colour --azimuth 180 --elevation 20
[ "$status" -eq 0 ] || fail "sky colour (text) exited with $status"
grep -q "^colour " "$work/stdout" || fail "the text answer has no colour line"
grep -q "^sunlight " "$work/stdout" || fail "the text answer has no sunlight line"

for arguments in "--elevation 10" "--azimuth 10" "--azimuth 0 --elevation 91" "--azimuth 0 --elevation 10 --altitude 100"; do
    # shellcheck disable=SC2086
    run sky colour $arguments
    [ "$status" -eq 2 ] || fail "sky colour $arguments exited with $status, not 2"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "sky colour $arguments did not write one line of error"
done
exit 0
