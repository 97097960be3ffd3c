#!/usr/bin/env bash
# nephora-cli sky … --sky FILE: a sky settings file sets the sky, explicit options win over it, and
# a missing, malformed or foreign file is refused with one line and status 2.
# Usage: bash sky_file.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

write_sky() { # CLASS LATITUDE_RAD HOUR HAZE [MORE-PROPERTIES]: writes $work/sky.xml
    cat >"$work/sky.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Graph />
<Class Type="$1">
  <Class Type="velk:sky:Sky">
    <Property Name="Haze" Type="float" Value="$4" />
    <Property Name="HourOfTheDay" Type="float" Value="$3" />
    <Property Name="Latitude" Type="float" Value="$2" />
    ${5:-}
  </Class>
</Class>
XML
}

# The file's place and time are those the options would give.
write_sky "velk:sky:SkyNode" -0.5 9 0
run sky sun --sky "$work/sky.xml" --json
[ "$status" -eq 0 ] || fail "sky sun --sky exited with $status"
from_file=$(cat "$work/stdout")
run sky sun --latitude -28.64788975654116 --hour 9 --json
[ "$from_file" = "$(cat "$work/stdout")" ] || fail "the file's sky differs from the same sky given by options"

# Explicit options win over the file.
run sky sun --sky "$work/sky.xml" --hour 15 --json
run_file=$(cat "$work/stdout")
run sky sun --latitude -28.64788975654116 --hour 15 --json
[ "$run_file" = "$(cat "$work/stdout")" ] || fail "--hour did not win over the file"

# Definition properties reach the colours: a hazy file whitens the horizon.
run sky colour --azimuth 90 --elevation 2 --json
clear=$(cat "$work/stdout")
write_sky "velk:sky:SkyNode" 0.92502373 12 60
for command in "colour --azimuth 90 --elevation 2 --json" "moon --json" "gradient --out $work/g.png --rows 3 --columns 2"; do
    # shellcheck disable=SC2086
    run sky $command --sky "$work/sky.xml"
    [ "$status" -eq 0 ] || fail "sky $command --sky exited with $status"
done
run sky colour --azimuth 90 --elevation 2 --json --sky "$work/sky.xml"
python3 -c '
import json, sys
clear, hazy = json.loads(sys.argv[1])["colour"], json.loads(sys.argv[2])["colour"]
if not hazy[0] / hazy[2] > clear[0] / clear[2]: sys.exit("haze did not whiten the horizon: %r %r" % (clear, hazy))
' "$clear" "$(cat "$work/stdout")" || fail "the file's haze was not applied"

# The ground below the horizon: a file that shows it gives what --ground gives, and a file from
# before the ground existed (no such property) leaves it off, as without any file.
write_sky "velk:sky:SkyNode" 0.92502373 12 0 \
    '<Property Name="Ground" Type="bool" Value="1" /><Property Name="GroundAlbedo" Type="float" Value="0.4" />'
mv "$work/sky.xml" "$work/ground.xml"
write_sky "velk:sky:SkyNode" 0.92502373 12 0
down="colour --azimuth 30 --elevation -40 --altitude 0.5 --json"
# shellcheck disable=SC2086
{
    run sky $down --sky "$work/ground.xml"; from_file=$(cat "$work/stdout")
    run sky $down --ground 0.4; from_option=$(cat "$work/stdout")
    run sky $down --sky "$work/sky.xml"; old_file=$(cat "$work/stdout")
    run sky $down; without=$(cat "$work/stdout")
}
[ "$from_file" = "$from_option" ] || fail "a file's ground differs from --ground: $from_file / $from_option"
[ "$old_file" = "$without" ] || fail "a file without the ground property does not leave it off"
[ "$from_file" != "$without" ] || fail "the ground changes nothing below the horizon"
run sky $down --ground 1.5
[ "$status" -eq 2 ] || fail "--ground 1.5 exited with $status, not 2"

# Refusals.
printf '<Graph><Class' >"$work/broken.xml"
write_sky "velk:graph:camera:Camera" 0 12 0
for file in "$work/missing.xml" "$work/broken.xml" "$work/sky.xml" "$work"; do
    run sky sun --sky "$file"
    [ "$status" -eq 2 ] || fail "sky sun --sky $file exited with $status, not 2"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "sky sun --sky $file did not write one line of error"
    [ -s "$work/stdout" ] && fail "sky sun --sky $file wrote an answer"
done
exit 0
