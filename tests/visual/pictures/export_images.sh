#!/usr/bin/env bash
# nephora-cli export cube | gradient and render --screenshot: the files are where and what they
# should be, as ImageMagick reads them, with the alpha of cube faces as the sky colour option says.
#   bash export_images.sh /path/to/nephora-cli
source "$(dirname "$0")/../../tools/lib.sh" "$@"

identify_as() { # FILE -> "FORMAT WxH"
    identify -format "%m %wx%h" "$1" 2>/dev/null || echo "unreadable"
}

# A cube without extension: six TGA faces in the designed order and names (in a folder whose name
# has a dot, as mktemp makes it: the extension is looked for in the file name only).
run export cube --out "$work/cube" --size 32
[ "$status" -eq 0 ] || fail "export cube exits $status"
for face in bottom top left right front back; do
    [ "$(identify_as "$work/cube_$face.tga")" = "TGA 32x32" ] || fail "cube_$face.tga is $(identify_as "$work/cube_$face.tga")"
done
[ "$(ls "$work" | grep -c '^cube_')" -eq 6 ] || fail "expected exactly six faces: $(ls "$work")"

# Alpha of TGA faces, with a cloud east of the camera only (the "right" face looks east, "left"
# west). With sky colour every face is opaque, also where clouds and the sun blend over the sky;
# without it alpha is the cloud's cover: none in the west, high where the eastern cloud is.
alpha() { # FILE -> "MIN MAX" alpha (0 … 1)
    identify -format "%[fx:minima.a] %[fx:maxima.a]" "$1" 2>/dev/null || echo "unreadable"
}
check() { python3 -c "import sys; sys.exit(0 if ($1) else 1)" || fail "$2"; }
cp "$(dirname "$0")/../../../data/Cloud Presets/Fair Weather Cumulus.cloud.xml" "$work/cumulus.cloud.xml"
"$cli" props "$work/cumulus.cloud.xml" set CentreX=20000 CloudWidth=40000 Wrap=false --out "$work/east.cloud.xml" \
    > /dev/null || fail "move the cloud east"
run export cube --out "$work/sky.tga" --size 32 --cloud "$work/east.cloud.xml" --include-sun
[ "$status" -eq 0 ] || fail "export cube with sky colour exits $status"
for face in bottom top left right front back; do
    [ "$(alpha "$work/sky_$face.tga")" = "1 1" ] || fail "sky_$face.tga with sky colour has alpha $(alpha "$work/sky_$face.tga")"
done
run export cube --out "$work/bare.tga" --size 32 --cloud "$work/east.cloud.xml" --no-sky-colour
[ "$status" -eq 0 ] || fail "export cube without sky colour exits $status"
read -r west_min west_max <<< "$(alpha "$work/bare_left.tga")"
read -r east_min east_max <<< "$(alpha "$work/bare_right.tga")"
check "$west_max == 0" "bare_left.tga sees no cloud but has alpha up to $west_max"
check "$east_min < 0.1 and $east_max > 0.8" "bare_right.tga: alpha should run from clear to cloud, is $east_min … $east_max"

# HDR faces end in .hdr whatever the path said.
run export cube --out "$work/sky.jpg" --size 16 --hdr
[ "$status" -eq 0 ] || fail "export cube --hdr exits $status"
for face in bottom top left right front back; do
    [ "$(identify_as "$work/sky_$face.hdr")" = "HDR 16x16" ] || fail "sky_$face.hdr is $(identify_as "$work/sky_$face.hdr")"
done

# The sky gradient: rows × columns gives a columns-wide, rows-high image.
run export gradient --out "$work/gradient.tga" --rows 128 --columns 256
[ "$status" -eq 0 ] || fail "export gradient exits $status"
[ "$(identify_as "$work/gradient.tga")" = "TGA 256x128" ] || fail "gradient.tga is $(identify_as "$work/gradient.tga")"

# A screenshot of the view has the window's size.
run render --screenshot "$work/shot.png" --width 96 --height 64
[ "$status" -eq 0 ] || fail "render --screenshot exits $status"
[ "$(identify_as "$work/shot.png")" = "PNG 96x64" ] || fail "shot.png is $(identify_as "$work/shot.png")"

# Errors: one line, status 2.
for args in "cube --out $work/x.bmp" "cube --out $work/x.tga --cloud $work/missing.cloud" "gradient --out $work/g.tga --bits 8"; do
    run export $args
    [ "$status" -eq 2 ] || fail "export $args exits $status, expected 2"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "export $args should say one line on standard error"
done
echo "export_images: ok"
