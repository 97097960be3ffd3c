#!/usr/bin/env bash
# The document through the real window: the example opens at the first start; Save As writes the
# three formats byte for byte as the command line writes the same cloud; New then Save asks for a
# name; a damaged document is refused with a message and the current cloud stays.
# Usage: bash documents.sh NEPHORA NEPHORA-CLI
source "$(dirname "$0")/lib.sh" "$@"

start
wait_title '^Nephora - Example\.cloud\.xml$'
example="$workspace/Cloud Presets/Example.cloud.xml"

for format in cloud cloud.xml cloudgrid; do
    menu 0 a # File > Save As...
    in_dialog '^Save a cloud file$' "$workspace/saved.$format"
    wait_title "^Nephora - saved\.$format\$"
done
# The same cloud through the command line: the properties, and the grid as generation makes it.
"$cli" cloud convert "$example" "$work/reference.cloud.xml" || fail "nephora-cli convert"
cmp "$workspace/saved.cloud.xml" "$work/reference.cloud.xml" || fail "saved.cloud.xml differs from the command line's"
"$cli" cloud generate --in "$example" --out "$work/reference.cloudgrid" >/dev/null || fail "nephora-cli generate"
cmp "$workspace/saved.cloudgrid" "$work/reference.cloudgrid" || fail "saved.cloudgrid differs from the command line's"
"$cli" cloud convert "$work/reference.cloudgrid" "$work/reference.cloud" || fail "nephora-cli convert"
cmp "$workspace/saved.cloud" "$work/reference.cloud" || fail "saved.cloud differs from the command line's"

# A damaged document: a message naming it, and the cloud, title and document stay.
printf '<?xml version="1.0"?>\n<Graph>\n<Class Type=' >"$workspace/damaged.cloud.xml"
keys ctrl+o
in_dialog '^Load a cloud file$' "$workspace/damaged.cloud.xml"
message=$(wait_window '^Nephora$' 20) || fail "no message about the damaged document"
import -window root "$work/message.png"
xdotool windowfocus --sync "$message"
xdotool key Return
sleep 1
wait_title '^Nephora - saved\.cloudgrid$'

# New, then Save: no name yet, so the save dialog asks for one.
keys ctrl+n
wait_title '^Nephora - Untitled$'
keys ctrl+s
dialog=$(wait_window '^Save a cloud file$' 20) || fail "Save after New did not ask for a name"
xdotool windowfocus --sync "$dialog"
xdotool key Escape
sleep 1

menu 0 x # File > Exit: the new cloud is unchanged, so nothing is asked
wait_exit
[ "$status" -eq 0 ] || fail "the program exited with $status"
echo "documents: ok"
