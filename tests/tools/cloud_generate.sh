#!/usr/bin/env bash
# nephora-cli cloud generate: properties through the reflection setters, reproducible output.
#   bash cloud_generate.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"
set -eo pipefail
cd "$work"
settings=(--set GridWidth=64 --set GridLength=64 --set GridHeight=8 --set NoiseScale=32 --set MarchSteps=15
          --set RandomSeed=42 --set Activation=0.01)

# Same seed and properties: byte-identical files, also when the properties come from a file.
"$cli" cloud generate "${settings[@]}" --out one.cloudgrid > timings.txt
"$cli" cloud generate "${settings[@]}" --out two.cloudgrid > /dev/null
cmp one.cloudgrid two.cloudgrid || fail "same settings gave different files"
grep -q "^phase Initializing" timings.txt || fail "phase timings missing"
grep -q "^phase Marching" timings.txt || fail "phase timings missing"
"$cli" cloud convert one.cloudgrid one.cloud
"$cli" cloud generate --in one.cloud --out three.cloudgrid > /dev/null
cmp one.cloudgrid three.cloudgrid || fail "generating from the saved properties differs"
"$cli" cloud generate "${settings[@]}" --set RandomSeed=43 --out other.cloudgrid > /dev/null
! cmp -s one.cloudgrid other.cloudgrid || fail "another seed gave the same cloud"

# Setters run their hooks: 100 rounds to 64; the bounds of a range are values of it.
"$cli" cloud generate --set GridWidth=100 --set MarchSteps=100 --set RandomSeed=1000 --set Wrap=false \
    --out clamped.cloud > /dev/null
"$cli" cloud info clamped.cloud > info.txt
grep -qx "  GridWidth = 64" info.txt || fail "GridWidth not rounded"
grep -qx "  MarchSteps = 100" info.txt || fail "MarchSteps not at its maximum"
grep -qx "  RandomSeed = 1000" info.txt || fail "RandomSeed not at its maximum"
grep -qx "  Wrap = 0" info.txt || fail "Wrap not set"
"$cli" cloud generate --full-lighting --out full.cloud > /dev/null
"$cli" cloud info full.cloud | grep -qx "  Quicklight = 0" || fail "--full-lighting"

# Usage errors: one line on standard error, status 2.
expect_usage_error() {
    run cloud generate "$@"
    [ "$status" -eq 2 ] || fail "$* exited $status"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "$*: expected one line on stderr"
}
expect_usage_error --set NoSuchProperty=1 --out x.cloud
grep -q "unknown property: NoSuchProperty" "$work/stderr" || fail "unknown property message"
expect_usage_error --set GridWidth=wide --out x.cloud
expect_usage_error --set Humidity --out x.cloud
expect_usage_error --in missing.cloud --out x.cloud
grep -q "missing.cloud" "$work/stderr" || fail "missing file not named"
[ ! -e x.cloud ] || fail "nothing may be written after an error"
echo ok
