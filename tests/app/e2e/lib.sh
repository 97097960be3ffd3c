# Shared set-up of the end-to-end tests of the program, which drive the real `nephora` with xdotool
# in a virtual X server (CMake runs each script through tests/visual/with-display.sh):
#   source "$(dirname "$0")/lib.sh" NEPHORA NEPHORA-CLI
# gives $nephora, $cli, a scratch folder $work with the workspace $workspace (removed at exit, and
# the program killed if it still runs), and:
#   start [ARGS...]      starts the program and waits until its start-up ran ($win: its window,
#                        $view: the 3D view's window inside it, found by its name)
#   menu M KEY...        opens menu M (from 0: File, Edit, View, Tools, Help), moves to its first
#                        item and presses the keys: the underlined letter of an item (File: n New,
#                        o Open, r Open Recent, s Save, a Save As, x Exit), or Down... Return
#   keys KEY...          presses keys in the main window
#   wait_window PATTERN  prints the id of the visible window whose name matches, once it is there
#   view_picture FILE    a screenshot of the 3D view; wait_still FILE waits until it stops changing
#   in_dialog PATTERN TEXT   types TEXT into that dialog and presses Return
#   title                the main window's title
#   wait_title PATTERN   waits until the title matches
#   wait_exit            waits for the program to end; $status is its exit status
#   fail MESSAGE         stops the test with a screenshot and the program's output
set -u
# No session bus here: the toolkit keeps its settings in memory instead of complaining.
export GSETTINGS_BACKEND=memory
nephora=$1
cli=$2
work=$(mktemp -d)
workspace=$work/workspace
app=""
win=""
view=""

cleanup() {
    [ -n "$app" ] && kill -9 "$app" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

fail() {
    echo "FAIL: $*" >&2
    local shot
    shot=$(mktemp --suffix=.png /tmp/nephora-e2e-XXXXXX)
    import -window root "$shot" 2>/dev/null && echo "screenshot: $shot" >&2
    for stream in app.out app.err; do
        [ -s "$work/$stream" ] && { echo "--- $stream:" >&2; tail -20 "$work/$stream" >&2; }
    done
    exit 1
}

wait_window() { # PATTERN [SECONDS]
    local deadline=$((SECONDS + ${2:-60})) id
    while [ $SECONDS -lt "$deadline" ]; do
        id=$(xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1)
        if [ -n "$id" ]; then
            echo "$id"
            return 0
        fi
        sleep 0.3
    done
    return 1
}

start() {
    "$nephora" --workspace "$workspace" "$@" >"$work/app.out" 2>"$work/app.err" &
    app=$!
    # The start-up ends by naming the document in the title.
    win=$(wait_window '^Nephora - ' 120) || fail "the program did not start"
    view=$(wait_window '^Nephora 3D View$' 30) || fail "no 3D view in the window"
    sleep 1
}

keys() {
    xdotool windowfocus --sync "$win"
    sleep 0.3
    xdotool key --delay 100 "$@"
}

view_picture() { import -window "$view" "$1"; }

# The mean difference of two pictures, as a fraction of full scale.
differs() { compare -metric MAE "$1" "$2" null: 2>&1 | sed -n 's/.*(\(.*\))/\1/p'; }

# Waits until the view shows a picture (not one flat colour: the first frames are still to come)
# that stops changing by itself (the cloud settled, a still view refined to its samples), and
# keeps that picture in FILE; $still is the last change seen. A view that keeps changing, or shows
# nothing, for a minute fails the test.
wait_still() { # FILE
    local deadline=$((SECONDS + 60)) drawn
    view_picture "$1"
    while :; do
        sleep 0.5
        view_picture "$work/next.png"
        still=$(differs "$1" "$work/next.png")
        drawn=$(convert "$work/next.png" -format "%[fx:standard_deviation]" info:)
        mv "$work/next.png" "$1"
        python3 -c "import sys; sys.exit(0 if $still < 0.002 and $drawn > 0.01 else 1)" && return
        [ "$SECONDS" -lt "$deadline" ] || fail "the view changes by itself or shows nothing (change $still)"
    done
}

menu() { # M KEY...
    local moves=() i before deadline menu=$1
    shift
    for ((i = 0; i < menu; i++)); do moves+=(Right); done
    # The letter goes to the menu once it is on the screen (a window more than before), after a
    # key that moves in it (the menu answers letters only once it is used from the keyboard).
    before=$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)
    keys F10 "${moves[@]}"
    deadline=$((SECONDS + 10))
    while [ "$(xdotool search --onlyvisible --name '' 2>/dev/null | wc -l)" -le "$before" ] && [ $SECONDS -lt "$deadline" ]; do
        sleep 0.1
    done
    xdotool key --delay 100 Down "$@"
    sleep 0.5
}

in_dialog() { # PATTERN TEXT
    local dialog
    dialog=$(wait_window "$1" 30) || fail "no dialog '$1'"
    xdotool windowfocus --sync "$dialog"
    sleep 0.5
    xdotool type --delay 30 "$2"
    sleep 1
    xdotool key Return
    sleep 1
}

title() { xdotool getwindowname "$win"; }

wait_title() { # PATTERN
    local deadline=$((SECONDS + 30))
    while [ $SECONDS -lt "$deadline" ]; do
        title | grep -qE "$1" && return 0
        sleep 0.3
    done
    fail "the title is '$(title)', expected '$1'"
}

wait_exit() {
    local deadline=$((SECONDS + 60))
    while kill -0 "$app" 2>/dev/null && [ $SECONDS -lt "$deadline" ]; do sleep 0.3; done
    kill -0 "$app" 2>/dev/null && fail "the program did not end"
    status=0
    wait "$app" || status=$?
    app=""
    # A failed toolkit check is a fault of ours even when the program carries on.
    if grep -q "toolkit check failed" "$work/app.err"; then
        fail "the toolkit reported a failed check"
    fi
}
