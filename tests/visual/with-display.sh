#!/usr/bin/env bash
# with-display.sh COMMAND ARGS...: runs the command in a virtual X server of its own (Xvfb, whose
# windows Mesa's software rasteriser draws), larger than any test window (1600 x 1200, or the
# screen NEPHORA_SCREEN gives as Xvfb takes it, e.g. 2560x1600x24). The server picks a free
# display number itself (-displayfd), so tests running side by side never race for one. The
# command's exit status is the script's.
#
# -noreset: by default an X server resets itself whenever its last client disconnects, and a client
# that connects during the reset is refused ("cannot open display") or loses its connection. Tests
# open and close views one after another, and the workers of a time-lapse come and go, so a new
# connection often meets a reset (measured: 2–4 of 120 connections from three clients connecting
# and leaving at once failed; none with -noreset).
set -u
here=$(mktemp -d)
trap 'rm -rf "$here"' EXIT
Xvfb -displayfd 3 -screen 0 "${NEPHORA_SCREEN:-1600x1200x24}" -nolisten tcp -noreset 3>"$here/display" \
    2>"$here/xvfb.log" &
server=$!
for _ in $(seq 200); do
    [ -s "$here/display" ] && break
    kill -0 "$server" 2>/dev/null || break
    sleep 0.05
done
display=$(head -n 1 "$here/display" 2>/dev/null)
if [ -z "$display" ]; then
    echo "with-display.sh: Xvfb did not start:" >&2
    cat "$here/xvfb.log" >&2
    exit 1
fi
status=0
DISPLAY=":$display" "$@" || status=$?
kill "$server" 2>/dev/null
wait "$server" 2>/dev/null
exit "$status"
