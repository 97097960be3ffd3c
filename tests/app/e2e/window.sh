#!/usr/bin/env bash
# The window after start-up as a user first sees it: the sky and clouds in the 3D panel, the panes
# with their controls. The screenshot is kept as build/artifacts/window.png.
# Usage: bash window.sh NEPHORA NEPHORA-CLI
source "$(dirname "$0")/lib.sh" "$@"

start
wait_still "$work/view.png"
artifacts="$(dirname "$nephora")/../artifacts"
mkdir -p "$artifacts"
shot="$artifacts/window.png"
import -window "$win" "$shot" || fail "no screenshot of the window"

# Statistics of a region W H X Y of a picture: mean red, green, blue and the standard deviation of
# the grey level, each 0-255.
region() { # FILE W H X Y
    convert "$1" -crop "$2x$3+$4+$5" +repage -format \
        "%[fx:int(255*mean.r)] %[fx:int(255*mean.g)] %[fx:int(255*mean.b)] %[fx:int(255*standard_deviation)]" info:
}

# The 3D view's upper half (the sky above the horizon, with clouds): bluish, with structure.
read -r width height < <(identify -format "%w %h" "$work/view.png")
read -r red green blue spread < <(region "$work/view.png" "$width" $((height / 2)) 0 0)
echo "3D panel: mean $red $green $blue, spread $spread"
[ "$blue" -gt "$red" ] || fail "the 3D panel shows no sky (mean $red $green $blue)"
[ "$spread" -gt 8 ] || fail "the 3D panel is flat (spread $spread)"

# Each bottom pane (Cloud, Environment, Export, Main, left to right) shows controls: no flat area.
for x in 20 240 470 900; do
    read -r red green blue spread < <(region "$shot" 180 300 "$x" 560)
    echo "pane at x=$x: spread $spread"
    [ "$spread" -gt 10 ] || fail "the pane at x=$x shows no controls"
done
kill -TERM "$app"
wait_exit
echo "window: ok ($shot)"
