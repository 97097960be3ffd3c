#!/usr/bin/env bash
# Damaged cloud files, grid files and node streams alike, are refused with the file and the reason
# named, status 2.
#   bash cloud_bad_input.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"
set -eo pipefail
cd "$work"

"$cli" cloud generate --set GridWidth=32 --set GridLength=8 --set GridHeight=4 --set MarchSteps=3 \
    --out good.cloudgrid > /dev/null
size=$(stat -c %s good.cloudgrid)
head -c $((size - 5)) good.cloudgrid > truncated.cloudgrid
head -c 100 good.cloudgrid > header-only.cloudgrid
printf 'not a cloud at all' > garbage.cloudgrid
# The same node stream, then a grid part whose GridWidth is 100 (dimensions 8, 100, 4).
"$cli" cloud convert good.cloudgrid node.cloud
{ cat node.cloud; printf '\x08\x00\x00\x00\x64\x00\x00\x00\x04\x00\x00\x00'; head -c 2000 /dev/zero; } > badwidth.cloudgrid
# A node stream cut short, and one of text.
head -c 60 node.cloud > short.cloud
printf 'not a cloud at all' > garbage.cloud

for file in truncated.cloudgrid header-only.cloudgrid garbage.cloudgrid badwidth.cloudgrid missing.cloudgrid \
    short.cloud garbage.cloud; do
    run cloud info "$file"
    [ "$status" -eq 2 ] || fail "$file: exit status $status"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "$file: expected one line on stderr"
    grep -qF "$file" "$work/stderr" || fail "$file: the message does not name the file"
    [ ! -s "$work/stdout" ] || fail "$file: printed a description of a refused file"
done
run cloud info badwidth.cloudgrid
grep -q "not a power of two" "$work/stderr" || fail "reason for badwidth"
run cloud info short.cloud
grep -q "ends inside the cloud properties" "$work/stderr" || fail "reason for short.cloud"
echo ok
