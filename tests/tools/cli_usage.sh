#!/usr/bin/env bash
# nephora-cli's own options, and its answer to a subcommand it does not know.
# Usage: bash cli_usage.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

run --help
[ "$status" -eq 0 ] || fail "--help exited with $status"
grep -q "reflect" "$work/stdout" || fail "--help does not list the reflect subcommand"

run --version
[ "$status" -eq 0 ] || fail "--version exited with $status"
grep -Eqx 'nephora-cli [0-9]+\.[0-9]+\.[0-9]+' "$work/stdout" || fail "--version does not print 'nephora-cli X.Y.Z'"

# A user error: exit status 2, one line on standard error, nothing on standard output.
run no-such-subcommand
[ "$status" -eq 2 ] || fail "an unknown subcommand exited with $status, expected 2"
[ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "an unknown subcommand should print exactly one line on stderr"
[ ! -s "$work/stdout" ] || fail "an unknown subcommand printed on stdout"

echo "cli_usage: ok"
