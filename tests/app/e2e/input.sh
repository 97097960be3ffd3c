#!/usr/bin/env bash
# The 3D view takes keys and mouse through its panel: after a click, held arrow keys fly the camera
# and a right-button drag turns it, both seen as a changed picture; the keys are the view's, not
# the menus'.
# Usage: bash input.sh NEPHORA NEPHORA-CLI
source "$(dirname "$0")/lib.sh" "$@"

start
wait_still "$work/before.png"

xdotool mousemove --window "$view" 400 200 click 1 # focus on the 3D view
xdotool keydown Page_Up
sleep 3 # the key held for three seconds
xdotool keyup Page_Up
wait_still "$work/risen.png"
moved=$(differs "$work/before.png" "$work/risen.png")
python3 -c "import sys; sys.exit(0 if $moved > 0.01 else 1)" || fail "Page Up did not move the camera ($moved)"

# The drag is paced like a hand's, a step every fifth of a second.
xdotool mousemove --window "$view" 400 200 mousedown 3
for x in 440 480 520 560 600; do
    xdotool mousemove --window "$view" --sync "$x" 200
    sleep 0.2
done
xdotool mouseup 3
wait_still "$work/turned.png"
turned=$(differs "$work/risen.png" "$work/turned.png")
python3 -c "import sys; sys.exit(0 if $turned > 0.02 else 1)" || fail "a right drag did not turn the camera ($turned)"

menu 0 x
wait_exit
[ "$status" -eq 0 ] || fail "the program exited with $status"
echo "input: ok (still $still, risen $moved, turned $turned)"
