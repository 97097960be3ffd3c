#!/usr/bin/env bash
# The 3D view takes keys and mouse through its panel: after a click, held arrow keys fly the camera
# and a right-button drag turns it, both seen as a changed picture; the keys are the view's, not
# the menus'.
# Usage: bash input.sh NEPHORA NEPHORA-CLI
source "$(dirname "$0")/lib.sh" "$@"

# The part of the screen the 3D panel covers in the default layout.
view_picture() { import -window root -crop 860x440+330+45 +repage "$1"; }
differs() { # A B: the mean difference of the two pictures, as a fraction of full scale
    compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p'
}

start
sleep 3 # let the cloud settle
view_picture "$work/before.png"
view_picture "$work/again.png"
still=$(differs "$work/before.png" "$work/again.png")
python3 -c "import sys; sys.exit(0 if $still < 0.005 else 1)" || fail "the view changes by itself ($still)"

xdotool mousemove 760 340 click 1 # focus on the 3D panel
xdotool keydown Page_Up
sleep 3
xdotool keyup Page_Up
sleep 1
view_picture "$work/risen.png"
moved=$(differs "$work/before.png" "$work/risen.png")
python3 -c "import sys; sys.exit(0 if $moved > 0.01 else 1)" || fail "Page Up did not move the camera ($moved)"

xdotool mousemove 760 340 mousedown 3
for x in 800 840 880 920 960; do
    xdotool mousemove --sync "$x" 340
    sleep 0.2
done
xdotool mouseup 3
sleep 1
view_picture "$work/turned.png"
turned=$(differs "$work/risen.png" "$work/turned.png")
python3 -c "import sys; sys.exit(0 if $turned > 0.02 else 1)" || fail "a right drag did not turn the camera ($turned)"

menu 0 x
wait_exit
[ "$status" -eq 0 ] || fail "the program exited with $status"
echo "input: ok (still $still, risen $moved, turned $turned)"
