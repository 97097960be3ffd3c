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

# Waits until the view stops changing by itself (the cloud settled, a still view refined to its
# samples) and keeps that picture in FILE; $still is the last change seen. A view that keeps
# changing for a minute fails the test.
wait_still() { # FILE
    local deadline=$((SECONDS + 60))
    view_picture "$1"
    while :; do
        sleep 0.5
        view_picture "$work/next.png"
        still=$(differs "$1" "$work/next.png")
        mv "$work/next.png" "$1"
        python3 -c "import sys; sys.exit(0 if $still < 0.002 else 1)" && return
        [ "$SECONDS" -lt "$deadline" ] || fail "the view changes by itself ($still)"
    done
}

start
wait_still "$work/before.png"

xdotool mousemove 760 340 click 1 # focus on the 3D panel
xdotool keydown Page_Up
sleep 3
xdotool keyup Page_Up
wait_still "$work/risen.png"
moved=$(differs "$work/before.png" "$work/risen.png")
python3 -c "import sys; sys.exit(0 if $moved > 0.01 else 1)" || fail "Page Up did not move the camera ($moved)"

xdotool mousemove 760 340 mousedown 3
for x in 800 840 880 920 960; do
    xdotool mousemove --sync "$x" 340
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
