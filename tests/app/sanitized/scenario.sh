#!/usr/bin/env bash
# The program end to end, built with AddressSanitizer and UndefinedBehaviorSanitizer (tools/asan-app
# builds it and runs this in a 2560 x 1600 virtual display, whose right part holds the View and Sky
# panes floating):
#   1. damaged documents of each format are refused with a message; the document stays, and saving
#      it writes the bytes it had;
#   2. a long generation is cancelled half-way;
#   3. the three exports run while the sky and the clouds animate;
#   4. controls of every pane change; 5. after a restart each change is still there.
# Every run ends with status 0 and without a sanitizer report.
# Usage: bash scenario.sh NEPHORA NEPHORA-CLI
source "$(dirname "$0")/../e2e/lib.sh" "$@"

# Reports go to files of their own, also those of the cube-map assembler the program starts; a
# failure shows them.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}log_path=$work/sanitizer"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:+$UBSAN_OPTIONS:}log_path=$work/sanitizer"
eval "plain_$(declare -f fail)"
fail() {
    cat "$work"/sanitizer.* >&2 2>/dev/null
    plain_fail "$@"
}

# Every control is found by its place in the default layout (the main window 1200 x 1024 at 0,0)
# or in the floating panes. A click may start work that shows the progress window, which keeps the
# other windows from input until the work is done: the next step waits for that.
settled() {
    local deadline=$((SECONDS + 300))
    while xdotool search --onlyvisible --name '^Progress$' >/dev/null 2>&1; do
        [ $SECONDS -lt "$deadline" ] || fail "the progress window stays"
        sleep 0.5
    done
}
click() { # X Y
    xdotool mousemove --sync "$1" "$2" click 1
    sleep 1
    settled
}
field() { # X Y TEXT: replaces a text field's content and presses Return
    click "$1" "$2"
    xdotool key ctrl+a
    xdotool type --delay 30 "$3"
    xdotool key Return
    sleep 1
}
# A message box fails the test (its screenshot shows the message).
no_message() { # WHAT
    ! wait_window '^Nephora$' 1 >/dev/null || fail "$1 showed a message"
}
exported() { # X Y FILE...: presses an export's Save button and waits for the files it writes
    click "$1" "$2"
    shift 2
    local file deadline=$((SECONDS + 300))
    for file in "$@"; do
        until [ -s "$file" ]; do
            no_message "the export of $(basename "$file")"
            [ $SECONDS -lt "$deadline" ] || fail "no $file"
            sleep 1
        done
    done
    sleep 1
}
ended_cleanly() { # RUN
    local reports
    reports=$(grep -l -E "ERROR: AddressSanitizer|runtime error:|LeakSanitizer" "$work/app.err" "$work"/sanitizer.* 2>/dev/null)
    [ -z "$reports" ] || fail "$1: sanitizer report"
    [ "$status" -eq 0 ] || fail "$1: exit status $status"
}
quit() { # RUN: File > Exit, nothing left to ask
    menu 0 x
    wait_exit
    ended_cleanly "$1"
}

mkdir -p "$workspace"
example="$(dirname "$0")/../../../data/Cloud Presets/Example.cloud.xml"
current="$workspace/current.cloudgrid"
"$cli" cloud generate --in "$example" --out "$current" >/dev/null || fail "nephora-cli generate"
cp "$current" "$work/current.before"

# ---- 1. Damaged documents: of each format cut short, garbage, another class, impossible sizes.
"$cli" cloud convert "$current" "$work/valid.cloud" && "$cli" cloud convert "$current" "$work/valid.cloud.xml" ||
    fail "nephora-cli convert"
damaged="$work/damaged"
mkdir -p "$damaged"
python3 - "$work" "$current" "$damaged" <<'PY' || fail "the damaged documents could not be made"
import random, struct, sys
work, current, out = sys.argv[1:]
documents = {"cloud": open(work + "/valid.cloud", "rb").read(),
             "cloudgrid": open(current, "rb").read(),
             "cloud.xml": open(work + "/valid.cloud.xml", "rb").read()}
garbage = random.Random(17).randbytes(4096)
stream = documents["cloud"]
assert documents["cloudgrid"].startswith(stream)
name = b"velk::clouds::CellularCloudNode"
for extension, data in documents.items():
    if extension == "cloud.xml":
        other = data.replace(b"velk:clouds:CellularCloudNode", b"velk:sky:SkyNode")
        # Node files above 16 MiB are refused unread.
        huge = data + b" " * (17 << 20)
    else:
        other = data.replace(name, b"velk::clouds::CellularCloudGrid")
        # The class name's stated length, or the grid's three dimensions after the node stream,
        # each 4 G - 16.
        at, words = (4, 1) if extension == "cloud" else (len(stream), 3)
        huge = data[:at] + struct.pack("<I", 0xFFFFFFF0) * words + data[at + 4 * words :]
    for kind, content in {"short": data[: len(data) // 2], "garbage": garbage, "other": other, "huge": huge}.items():
        open(f"{out}/{kind}.{extension}", "wb").write(content)
PY

start "$current"
wait_title '^Nephora - current\.cloudgrid$'
for document in "$damaged"/*; do
    keys ctrl+o
    in_dialog '^Load a cloud file$' "$document"
    message=$(wait_window '^Nephora$' 30) || fail "$(basename "$document") was not refused"
    xdotool windowfocus --sync "$message"
    xdotool key Return
    sleep 1
    wait_title '^Nephora - current\.cloudgrid$'
done
keys ctrl+s
sleep 2
cmp "$current" "$work/current.before" || fail "saving after the refused documents changed the document"

# ---- 2. A long generation (512 x 512 x 32 cells, 100 steps, full lighting), cancelled half-way:
# Cancel on every part of it while the progress window shows.
"$cli" cloud new "$work/big.cloud.xml" &&
    "$cli" props "$work/big.cloud.xml" set GridLength=512 GridWidth=512 GridHeight=32 MarchSteps=100 Quicklight=0 \
        >/dev/null || fail "nephora-cli could not make the large cloud"
keys ctrl+o
in_dialog '^Load a cloud file$' "$work/big.cloud.xml"
wait_title '^Nephora - big\.cloud\.xml$'
xdotool mousemove --sync 1039 573 click 1 # Main > Recalculate Clouds
wait_window '^Progress$' 60 >/dev/null || fail "the generation showed no progress"
cancels=0
while progress=$(wait_window '^Progress$' 2); do
    [ $cancels -lt 60 ] || fail "Cancel did not end the generation"
    sleep 1
    xdotool windowfocus --sync "$progress" 2>/dev/null && xdotool key Escape # Cancel
    cancels=$((cancels + 1))
done
no_message "the cancelled generation"
keys ctrl+o
in_dialog '^Load a cloud file$' "$current"
wait_title '^Nephora - current\.cloudgrid$'
quit "the run with the documents and the generation"

# The View and Sky panes, hidden by default, float right of the main window.
sed -i -e 's/\(name=View;[^|]*\)state=[0-9]*;\([^|]*\)floatx=-1;floaty=-1;floatw=-1;floath=-1/\1state=2099197;\2floatx=1210;floaty=0;floatw=600;floath=1600/' \
    -e 's/\(name=Sky;[^|]*\)state=[0-9]*;\([^|]*\)floatx=-1;floaty=-1;floatw=-1;floath=-1/\1state=2099197;\2floatx=1820;floaty=0;floatw=600;floath=1600/' \
    "$workspace/perspective.txt"

# What each change of 4 is kept as: a file and a property name, or a line of the options files.
settings=(
    "sky.xml atmosphere_thickness"             # Sky: a field
    "sky.xml DayOfTheYear"                     # Environment: the calendar
    "sky.xml HourOfTheDay"                     # Environment: the time slider
    "NephoraOptions.bin 11"                    # Environment: the sun-flare scale slider
    "view.xml ShowFrameStats"                  # View: a check box
    "view.xml ShadowFar"                       # View: a field
    "shader_options.bin 4"                     # Shader: Use Shadow Map
    "shader_options.bin 7"                     # Shader: Light Multiplier
    "view.xml CloudRaytrace"                   # Main: Raytrace
    "view.xml MaxCloudDistance"                # Main: the cloud distance slider
    "shader_options.bin 5"                     # Main: the exposure slider
    "camera.xml VerticalFieldOfViewDegrees"    # Camera: a field
    "NephoraOptions.bin 8"                     # Export: LDR
    "NephoraOptions.bin 13"                    # Export: Include Sun
    "NephoraOptions.bin 24"                    # Export: the cube map's name
)
setting() { # FILE KEY: the value the file holds
    local file="$workspace/$1"
    case "$2" in
    [0-9]*) sed -n "$2{l;q}" "$file" ;;
    *) sed -n "s/.*Name=\"$2\" Type=\"[^\"]*\" Value=\"\([^\"]*\)\".*/\1/p" "$file" ;;
    esac
}
snapshot() { # NAME: the values of all settings, one a line
    local entry
    for entry in "${settings[@]}"; do
        # shellcheck disable=SC2086
        echo "$entry = $(setting $entry)"
    done >"$work/$1"
}
snapshot defaults

start
wait_title '^Nephora - current\.cloudgrid$'
wait_window '^View$' 10 >/dev/null && wait_window '^Sky$' 10 >/dev/null || fail "the View and Sky panes do not show"

# ---- 3. Exports while the sky runs an hour a second and the clouds march: the sky gradient, the
# cube map with its DDS file from the assembler, a screenshot.
click 576 825      # Export > Make Cube .DDS
field 2165 56 3600 # Sky > Time Multiplier
click 1418 1004    # View > Animated Clouds
exported 820 574 "$workspace/sky_gradient.hdr"
exported 820 677 "$workspace/Saved Skies/cloudcube_front.hdr" "$workspace/Saved Skies/cloudcube.dds"
exported 820 994 "$workspace/Saved Skies/nephora.hdr"
no_message "the exports"
field 2165 56 0 # time stands still again,
click 1418 1004 # and the clouds

# ---- 4. Every pane.
click 416 899  # Environment: 15 in the calendar
click 420 717  # Environment: the time slider
click 420 615  # Environment: the sun-flare scale slider, to its minimum
xdotool key Home
sleep 1
click 898 865  # Main: Raytrace off
click 1010 923 # Main: the exposure slider
click 1010 999 # Main: the cloud distance slider
field 271 96 45 # Camera: vertical field of view
click 576 773  # Export: Include Sun
field 680 677 sanitized_cube # Export: the cube map's name
click 576 872  # Export: LDR
click 1418 509 # View: Show Frame Stats
field 1542 534 2000 # View: Shadow Far
click 1235 1228 # Shader: Use Shadow Map
field 1424 1288 12 # Shader: Light Multiplier
field 2165 360 50 # Sky: atmosphere_thickness
no_message "the changes of the panes"
quit "the run with the exports and the panes"
snapshot changed

# ---- 5. The next run finds every change and keeps it.
start
wait_title '^Nephora - current\.cloudgrid$'
quit "the restart"
snapshot restarted
unchanged=$(comm -12 <(sort "$work/defaults") <(sort "$work/changed"))
[ -z "$unchanged" ] || fail "not changed by the panes:"$'\n'"$unchanged"
diff "$work/changed" "$work/restarted" >&2 || fail "the restart lost changes (above: < before, > after)"
echo "sanitized: ok ($(wc -l <"$work/changed") settings kept, $cancels cancel(s))"
