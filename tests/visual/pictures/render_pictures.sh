#!/usr/bin/env bash
# Picture checks of the 3D view through `nephora-cli render` (real OGRE under Xvfb, started by the
# test command): the noon sky is blue and paler toward the horizon with either dome, the sunset sky
# reddens toward the sun, each cloud technique draws cloud where the cloud is (the realtime one
# also straight up), and a lit cloud is brighter on the sun's side. A few small reference pictures
# are compared tolerantly (mean and largest channel difference); NEPHORA_UPDATE_REFERENCES=1 writes
# them anew.
#   bash render_pictures.sh /path/to/nephora-cli
source "$(dirname "$0")/../../tools/lib.sh" "$@"
here=$(cd "$(dirname "$0")" && pwd)
picture() { python3 "$here/picture.py" "$@"; }
check() { python3 -c "import sys; sys.exit(0 if ($1) else 1)" || fail "$2"; }

size="--width 160 --height 120"

write_sky() { # FILE HOUR
    cat >"$1" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Graph />
<Class Type="velk:sky:SkyNode">
  <Class Type="velk:sky:Sky">
    <Property Name="HourOfTheDay" Type="float" Value="$2" />
  </Class>
</Class>
XML
}

write_view() { # FILE SUPERFAST
    cat >"$1" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Graph />
<Class Type="velk:visual:ogreimplementation:OgreViewNode">
  <Property Name="SuperFastSkyDome" Type="bool" Value="$2" />
  <Property Name="SkyRenderOption" Type="int" Value="1" />
</Class>
XML
}

render() { # OUT ARGS...
    local out=$1; shift
    run render --out "$out" $size "$@"
    [ "$status" -eq 0 ] || fail "render $* exits $status"
    [ "$(picture size "$out")" = "160 120" ] || fail "$out is $(picture size "$out"), expected 160 120"
}

reference() { # PICTURE NAME MEAN_LIMIT MAX_LIMIT
    local stored="$here/references/$2.png"
    if [ -n "${NEPHORA_UPDATE_REFERENCES:-}" ]; then
        mkdir -p "$here/references" && cp "$1" "$stored" && echo "updated $stored"
        return
    fi
    [ -f "$stored" ] || fail "no reference picture $stored (run with NEPHORA_UPDATE_REFERENCES=1)"
    read -r mean largest <<< "$(picture compare "$1" "$stored")"
    check "$mean <= $3 and $largest <= $4" "$2 differs from its reference: mean $mean, largest $largest"
}

# Scenes: clear and cloudy fields, a noon and a sunset sky, both domes.
"$cli" cloud generate --set Humidity=0 --out "$work/clear.cloud" > /dev/null || fail "generate clear"
cp "$here/../../../data/Cloud Presets/Example.cloud.xml" "$work/cloudy.cloud.xml"
write_sky "$work/noon.xml" 12
write_view "$work/superfast.xml" true
write_view "$work/fast.xml" false

# The sunset hour: the sun a few degrees above the horizon on the default day and place.
sunset=$(for h in $(seq 15 0.25 21); do
    "$cli" sky sun --hour "$h" --json | python3 -c "import json,sys; d=json.load(sys.stdin); print('$h', d['elevation_degrees'], d['azimuth_degrees'])"
done | awk '$2 > 1 { hour=$1; azimuth=$3 } END { print hour, azimuth }')
read -r sunset_hour sunset_azimuth <<< "$sunset"
[ -n "$sunset_hour" ] || fail "no sunset hour found"
write_sky "$work/sunset.xml" "$sunset_hour"

noon_azimuth=$("$cli" sky sun --hour 12 --json | python3 -c "import json,sys; print(json.load(sys.stdin)['azimuth_degrees'])")

# Sky at noon, looking toward the sun's side at the horizon: blue above, paler toward the horizon,
# with either dome. (The slice technique: with ray-traced clouds the fast dome leaves the nearer air
# to the clouds' shell.)
for dome in superfast fast; do
    render "$work/noon-$dome.png" --cloud "$work/clear.cloud" --sky "$work/noon.xml" --view "$work/$dome.xml" \
        --technique slice \
        --look-azimuth "$noon_azimuth" --look-elevation 10
    read -r r g b <<< "$(picture region "$work/noon-$dome.png" 0 0 1 0.1)"
    check "$b > $r + 20" "noon sky ($dome) should be blue at the top: $r $g $b"
    read -r hr hg hb <<< "$(picture region "$work/noon-$dome.png" 0 0.6 1 0.68)"
    check "$hr + $hg + $hb > $r + $g + $b" "noon sky ($dome) should be brighter toward the horizon: top $r $g $b, horizon $hr $hg $hb"
    check "$hr / max($hb, 1) > $r / max($b, 1)" "noon sky ($dome) should be paler toward the horizon"
done
reference "$work/noon-superfast.png" noon-superfast 6 60

# Sunset toward the sun: the horizon is redder than at noon.
render "$work/sunset.png" --cloud "$work/clear.cloud" --sky "$work/sunset.xml" --view "$work/superfast.xml" \
    --look-azimuth "$sunset_azimuth" --look-elevation 10
read -r sr sg sb <<< "$(picture region "$work/sunset.png" 0 0.55 1 0.68)"
read -r nr ng nb <<< "$(picture region "$work/noon-superfast.png" 0 0.55 1 0.68)"
check "$sr / max($sb, 1) > 1.3 * $nr / max($nb, 1)" "sunset horizon should be redder than noon: $sr $sg $sb vs $nr $ng $nb"

# Clouds, each technique: cloud shows where the cloud is. The cloud box is moved east (+x); looking
# north (+y, the sky's azimuth 180: it counts from the south) and up, east is to the right, so
# cloud changes the right of the picture.
for technique in raytrace slice realtime; do
    args="--sky $work/noon.xml --view $work/superfast.xml --technique $technique --look-azimuth 180 --look-elevation 35"
    render "$work/east-clear-$technique.png" --cloud "$work/clear.cloud" $args
    "$cli" props "$work/cloudy.cloud.xml" set CentreX=20000 CloudWidth=40000 Wrap=false --out "$work/east.cloud.xml" > /dev/null || fail "move the cloud east"
    render "$work/east-$technique.png" --cloud "$work/east.cloud.xml" $args
    right=$(picture changed "$work/east-$technique.png" "$work/east-clear-$technique.png" 0.6 0 1 0.5)
    left=$(picture changed "$work/east-$technique.png" "$work/east-clear-$technique.png" 0 0 0.4 0.5)
    check "$right > 0.2 and $right > 3 * $left" "$technique: cloud east of the camera should show on the right ($right) more than on the left ($left)"
done
reference "$work/east-raytrace.png" east-raytrace 8 80

# Straight up with the realtime technique: a deck over the camera (moved so that cloud, not one of
# its gaps, is overhead) shows cloud in the middle of the picture as it does around it: the shells
# close over the zenith. The same deck moved east, its western edge 200 m east of the camera, shows
# on the right only and leaves the zenith clear.
cp "$here/../../../data/Cloud Presets/Stratocumulus Deck.cloud.xml" "$work/deck.cloud.xml"
"$cli" props "$work/deck.cloud.xml" set CentreY=400 --out "$work/deck-over.cloud.xml" > /dev/null || fail "move the deck"
"$cli" props "$work/deck.cloud.xml" set CentreX=20200 CloudWidth=40000 Wrap=false --out "$work/deck-east.cloud.xml" \
    > /dev/null || fail "move the deck east"
args="--sky $work/noon.xml --view $work/superfast.xml --technique realtime --look-azimuth 180 --look-elevation 90"
render "$work/up-clear.png" --cloud "$work/clear.cloud" $args
render "$work/up-deck.png" --cloud "$work/deck-over.cloud.xml" $args
render "$work/up-east.png" --cloud "$work/deck-east.cloud.xml" $args
centre=$(picture changed "$work/up-deck.png" "$work/up-clear.png" 0.4 0.4 0.6 0.6)
around=$(picture changed "$work/up-deck.png" "$work/up-clear.png" 0 0 1 1)
check "$centre > 0.5 and $centre > 0.6 * $around" "realtime: the deck should show at the zenith ($centre) as around it ($around)"
centre=$(picture changed "$work/up-east.png" "$work/up-clear.png" 0.4 0.4 0.6 0.6)
right=$(picture changed "$work/up-east.png" "$work/up-clear.png" 0.75 0 1 1)
left=$(picture changed "$work/up-east.png" "$work/up-clear.png" 0 0 0.25 1)
check "$centre < 0.02 and $right > 0.25 and $left < 0.02" \
    "realtime: the eastern deck should show on the right ($right), not at the zenith ($centre) or the left ($left)"

# No bands: the ray-traced deck seen low over the horizon, where each of the march's steps would
# draw a band of its own, varies smoothly from row to row (each pixel starts its march at a
# different depth). Measured at 400 x 300, where the bands are many pixels apart: a march without
# the jitter measures 1.5, the jitter's fine grain about 0.6.
run render --out "$work/bands.png" --width 400 --height 300 --cloud "$work/deck.cloud.xml" --sky "$work/noon.xml" \
    --view "$work/superfast.xml" --technique raytrace --look-azimuth 180 --look-elevation 8
[ "$status" -eq 0 ] || fail "render of the banding scene exits $status"
bands=$(picture bands "$work/bands.png" 0 0.3 1 0.6)
check "$bands < 0.9" "raytrace: the deck over the horizon shows bands (row-to-row second difference $bands)"

# No hatching: the ray-traced example at 25 degrees, one frame (the pattern is a frame's; averaged
# frames leave smooth gradients, whose 8-bit steps this measure would take for a pattern). The
# march's start, jittered per pixel by a pattern that repeats along pixel offsets, would draw
# regular lines over the clouds: one frequency of the pixel-scale pattern far above the rest of its
# ring (over 100 with such a pattern, 10-55 with blue noise).
run render --out "$work/hatching.png" --width 320 --height 240 --cloud "$work/cloudy.cloud.xml" \
    --technique raytrace --look-elevation 25 --samples 1
[ "$status" -eq 0 ] || fail "render of the hatching scene exits $status"
for at in "0.1 0.1" "0.4 0.15" "0.6 0.2"; do
    # shellcheck disable=SC2086 # X Y
    peak=$(picture peak "$work/hatching.png" $at)
    check "$peak < 80" "raytrace: a regular pattern over the clouds at $at (peak $peak)"
done

# One cloud in every technique: a deck with every cell cloud, seen straight up and at 25 degrees,
# shows its holes where the noise puts them, the same in the ray-traced and the slice picture
# (each the mean of the default number of frames).
"$cli" props "$work/deck.cloud.xml" set Humidity=1 --out "$work/full-deck.cloud.xml" > /dev/null || fail "fill the deck"
for elevation in 90 25; do
    for technique in raytrace slice; do
        run render --out "$work/full-deck-$technique-$elevation.png" --width 320 --height 240 \
            --cloud "$work/full-deck.cloud.xml" --technique $technique --look-elevation $elevation
        [ "$status" -eq 0 ] || fail "render of the full deck ($technique, $elevation degrees) exits $status"
    done
    ncc=$(picture ncc "$work/full-deck-raytrace-$elevation.png" "$work/full-deck-slice-$elevation.png" 0 0 1 1)
    check "$ncc >= 0.85" "raytrace and slice show different clouds of one deck at $elevation degrees (correlation $ncc)"
done

# Converged exports: a screenshot with the default number of frames is within 40 dB of one with
# 256, for each technique (the example at 25 degrees; a single frame is 19-31 dB off).
for technique in raytrace slice realtime; do
    for samples in default 256; do
        count=()
        [ "$samples" = default ] || count=(--samples "$samples")
        run render --screenshot "$work/converged-$technique-$samples.png" --width 240 --height 180 \
            --cloud "$work/cloudy.cloud.xml" --technique $technique --look-elevation 25 "${count[@]}"
        [ "$status" -eq 0 ] || fail "screenshot of the example ($technique, $samples samples) exits $status"
    done
    psnr=$(picture psnr "$work/converged-$technique-default.png" "$work/converged-$technique-256.png")
    check "$psnr >= 40" "$technique: the default screenshot is not converged ($psnr dB against 256 frames)"
done

# A lit cloud is brighter on the sun's side: looking up steeply toward the sun's azimuth, the bottom
# of the picture faces the sun, the top the far side of the zenith.
for technique in raytrace slice; do
    render "$work/overhead-$technique.png" --cloud "$work/cloudy.cloud.xml" --sky "$work/noon.xml" \
        --view "$work/superfast.xml" --technique $technique --look-azimuth "$noon_azimuth" --look-elevation 75
    read -r tr tg tb <<< "$(picture region "$work/overhead-$technique.png" 0.2 0 0.8 0.3)"
    read -r br bg bb <<< "$(picture region "$work/overhead-$technique.png" 0.2 0.7 0.8 1)"
    check "$br + $bg + $bb > $tr + $tg + $tb" "$technique: the cloud should be brighter toward the sun: $br $bg $bb vs $tr $tg $tb"
done

# Errors: one line, status 2.
for args in "--out $work/x.bmp" "--out $work/x.png --cloud $work/missing.cloud" "--out $work/x.png --technique none"; do
    run render $args $size
    [ "$status" -eq 2 ] || fail "render $args exits $status, expected 2"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "render $args should say one line on standard error"
done
# Without a display the view cannot start: one line naming the reason, status 1, no crash.
status=0
env -u DISPLAY "$cli" render --out "$work/x.png" >"$work/stdout" 2>"$work/stderr" || status=$?
[ "$status" -eq 1 ] || fail "render without a display exits $status, expected 1"
[ "$(wc -l < "$work/stderr")" -eq 1 ] && grep -q "X display" "$work/stderr" || fail "render without a display should say why in one line"
echo "render_pictures: ok"
