#!/usr/bin/env bash
# Closing with an edited cloud asks first: Cancel keeps the program running, No ends it without
# saving the document; SIGTERM while the question is shown ends it too, with the settings written
# and the document not saved.
# Usage: bash close.sh NEPHORA NEPHORA-CLI
source "$(dirname "$0")/lib.sh" "$@"

start
document="$workspace/Cloud Presets/Example.cloud.xml"
cp "$document" "$work/before.cloud.xml"

# An edit: "March One Step" of the Cloud pane (its "Go" button, the pane's first row in the
# default layout).
xdotool mousemove 192 548 click 1
sleep 1

menu 0 x # File > Exit
question=$(wait_window '^Nephora$' 20) || fail "closing an edited cloud did not ask"
xdotool windowfocus --sync "$question"
xdotool key Escape # Cancel
sleep 2
kill -0 "$app" 2>/dev/null || fail "Cancel ended the program"
wait_window '^Nephora - ' 5 >/dev/null || fail "Cancel closed the main window"

menu 0 x
wait_window '^Nephora$' 20 >/dev/null || fail "the second close did not ask"
rm -f "$workspace/sky.xml" "$workspace/NephoraOptions.bin"
kill -TERM "$app"
wait_exit
[ "$status" -eq 0 ] || fail "SIGTERM with the question shown: exit status $status"
cmp "$document" "$work/before.cloud.xml" || fail "SIGTERM saved the document"
[ -f "$workspace/sky.xml" ] && [ -f "$workspace/NephoraOptions.bin" ] || fail "SIGTERM did not write the settings"

start
xdotool mousemove 192 548 click 1
sleep 1
menu 0 x
question=$(wait_window '^Nephora$' 20) || fail "the close after the restart did not ask"
xdotool windowfocus --sync "$question"
xdotool key alt+n # No
wait_exit
[ "$status" -eq 0 ] || fail "the program exited with $status"
cmp "$document" "$work/before.cloud.xml" || fail "No saved the document"
[ -f "$workspace/sky.xml" ] && [ -f "$workspace/NephoraOptions.bin" ] || fail "the settings were not written"
echo "close: ok"
