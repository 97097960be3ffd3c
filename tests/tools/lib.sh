# Shared set-up of the command-line tests: `source "$(dirname "$0")/lib.sh" "$@"` with the path of
# nephora-cli as the first argument. Gives $cli, a scratch folder $work (removed at exit),
# run ARGS... (sets $status and captures $work/stdout and $work/stderr) and fail MESSAGE.
set -u
cli=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL: $*" >&2
    for stream in stdout stderr; do
        [ -s "$work/$stream" ] && { echo "--- $stream:" >&2; cat "$work/$stream" >&2; }
    done
    exit 1
}

run() {
    status=0
    "$cli" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
}
