#!/usr/bin/env bash
# What the program keeps between runs: a sky whose file has a time multiplier starts with time
# stopped; SIGTERM ends the program with status 0 and every setting written; the document of the
# last run opens at the next start; a pane hidden through the View menu stays hidden.
# Usage: bash settings.sh NEPHORA NEPHORA-CLI
source "$(dirname "$0")/lib.sh" "$@"

mkdir -p "$workspace"
cat >"$workspace/sky.xml" <<XML
<?xml version="1.0" encoding="UTF-8"?>
<Graph />
<Class Type="velk:sky:SkyNode">
  <Property Name="TimeMultiplier" Type="float" Value="3600" />
  <Class Type="velk:sky:Sky">
    <Property Name="HourOfTheDay" Type="float" Value="10" />
  </Class>
</Class>
XML
# Whether perspective.txt has the Export pane hidden (bit 1 of the docking library's pane state).
export_hidden() {
    local state
    state=$(sed -n 's/.*name=Export;caption=Export;state=\([0-9]*\);.*/\1/p' "$workspace/perspective.txt")
    [ -n "$state" ] || fail "no Export pane in the layout"
    (( (state & 2) != 0 ))
}

tower="$(dirname "$0")/../../../data/Cloud Presets/Towering Cumulus.cloud.xml"
start "$tower"
wait_title '^Nephora - Towering Cumulus\.cloud\.xml$'
sleep 3 # time would move an hour a second
kill -TERM "$app"
wait_exit
[ "$status" -eq 0 ] || fail "SIGTERM: exit status $status"
for file in NephoraOptions.bin perspective.txt sky.xml view.xml camera.xml shader_options.bin; do
    [ -s "$workspace/$file" ] || fail "$file was not written"
done
grep -q 'Name="HourOfTheDay" Type="float" Value="10"' "$workspace/sky.xml" || fail "time moved: $(grep HourOfTheDay "$workspace/sky.xml")"
grep -q 'Name="TimeMultiplier" Type="float" Value="0"' "$workspace/sky.xml" || fail "the time multiplier is not 0"
grep -qF "Towering Cumulus.cloud.xml" "$workspace/NephoraOptions.bin" || fail "the document is not in the options"

# The next start opens the same document; hide the Export pane there.
start
wait_title '^Nephora - Towering Cumulus\.cloud\.xml$'
menu 2 Down Down Down Return # View > Export
menu 0 x # File > Exit
wait_exit
[ "$status" -eq 0 ] || fail "exit status $status"
export_hidden || fail "the layout does not keep the Export pane hidden"

# Hidden at the next start, its View item unchecked: choosing the item once shows the pane again.
start
menu 2 Down Down Down Return
menu 0 x
wait_exit
! export_hidden || fail "the Export item was still checked after the restart"
echo "settings: ok"
