#!/usr/bin/env bash
# nephora-cli sky new | camera new | view new, and the date, time and place options: the settings
# files are what the application's loaders read back, the friendlier --date and --time say the
# same as --year/--day and --hour, and bad values are refused with one line, status 2, no file.
# Usage: bash settings_new.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

# The settings files hold two top-level elements after the declaration ("Graph" and the node's
# "Class"): xmllint checks them inside a wrapping element.
well_formed() { # FILE
    sed '1s/?>/?><Document>/; $s/$/<\/Document>/' "$1" > "$work/wrapped.xml"
    xmllint --noout "$work/wrapped.xml" 2>"$work/stderr" || fail "$1 is not well-formed XML"
}

# A sky for a date, time and place: well-formed XML, read back by the sky's own loader (--sky) to
# the moment and place it was made for.
run sky new "$work/paris.xml" --date 2024-06-21 --time 14:30 --timezone 2 --latitude 48.85 --longitude 2.35 \
    --set Haze=5
[ "$status" -eq 0 ] || fail "sky new exited with $status"
well_formed "$work/paris.xml"
run sky sun --sky "$work/paris.xml"
grep -q "^sun at 2024-06-21 14:30 local time (time zone +2 h), latitude 48.8500°, longitude 2.3500°" "$work/stdout" \
    || fail "the sky file holds another moment or place"
run props "$work/paris.xml"
grep -q "Haze = 5 " "$work/stdout" || fail "--set Haze=5 did not reach the file"

# --date and --time are the year and day, and the hour: 21 June 2024 is day 172 (0 = 1 January).
run sky sun --date 2024-06-21 --time 14:30 --json
friendly=$(cat "$work/stdout")
run sky sun --year 2024 --day 172 --hour 14.5 --json
[ "$friendly" = "$(cat "$work/stdout")" ] || fail "--date/--time differ from --year/--day/--hour"

# Options go on top of a sky file.
run sky sun --sky "$work/paris.xml" --time 08:00
grep -q "^sun at 2024-06-21 08:00 local time (time zone +2 h), latitude 48.8500°" "$work/stdout" \
    || fail "--time on top of --sky"

# A camera looking east, a little up; and a default view (in builds with the 3D view).
run camera new "$work/camera.xml" --look-azimuth -90 --look-elevation 10
[ "$status" -eq 0 ] || fail "camera new exited with $status"
well_formed "$work/camera.xml"
run props "$work/camera.xml"
[ "$status" -eq 0 ] || fail "the camera file does not load back"
grep -q "VerticalFieldOfViewInRadians = 1.0472 " "$work/stdout" || fail "the camera file lacks its field of view"
if "$cli" view --help >/dev/null 2>&1; then
    run view new "$work/view.xml" --set CloudStepTimeHours=0.25
    [ "$status" -eq 0 ] || fail "view new exited with $status"
    well_formed "$work/view.xml"
    run props "$work/view.xml"
    grep -q "CloudStepTimeHours = 0.25 " "$work/stdout" || fail "the view file does not load back with its value"
fi

# Bad values: one line on standard error, status 2, and no file.
while IFS= read -r args; do
    rm -f "$work/bad.xml"
    # shellcheck disable=SC2086 # the cases are word lists
    run sky new "$work/bad.xml" $args
    [ "$status" -eq 2 ] || fail "sky new $args exited with $status, expected 2"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "sky new $args should say one line on standard error"
    [ ! -e "$work/bad.xml" ] || fail "sky new $args wrote a file"
done <<'CASES'
--date 2024-13-01
--date 2023-02-29
--date 2024-12-31
--date 24-06-21
--time 25:00
--time 12:60
--time noon
--hour 25
--latitude 91
--longitude -181
--timezone 13
--date 2024-06-21 --day 3
--time 12:00 --hour 3
--set Nope=1
--set Haze=abc
--set Haze
CASES
run sky new "$work/sky.txt"
[ "$status" -eq 2 ] || fail "sky new to a .txt exited with $status, expected 2"
echo "settings_new: ok"
