#!/usr/bin/env bash
# nephora-cli render | export with the date, time and place options, and export timelapse: the
# options say what a sky file says, the time-lapse writes one numbered output per step, the same
# with --jobs 2 as with one job, and resumes after an interruption.
#   bash time_and_place.sh /path/to/nephora-cli
source "$(dirname "$0")/../../tools/lib.sh" "$@"

identify_as() { # FILE -> "FORMAT WxH"
    identify -format "%m %wx%h" "$1" 2>/dev/null || echo "unreadable"
}
cloud="$(dirname "$0")/../../../data/Cloud Presets/Example.cloud.xml"

# The options on the command line draw what the same moment and place in a sky file draw, and
# another hour draws another picture.
"$cli" sky new "$work/evening.xml" --date 2024-06-21 --time 20:30 --timezone 2 --latitude 48.85 --longitude 2.35 \
    || fail "sky new"
run render --out "$work/file.png" --width 64 --height 48 --sky "$work/evening.xml"
[ "$status" -eq 0 ] || fail "render --sky exits $status"
run render --out "$work/options.png" --width 64 --height 48 --date 2024-06-21 --time 20:30 --timezone 2 \
    --latitude 48.85 --longitude 2.35
[ "$status" -eq 0 ] || fail "render with time and place options exits $status"
cmp -s "$work/file.png" "$work/options.png" || fail "the options draw another sky than the file"
run render --out "$work/noon.png" --width 64 --height 48 --sky "$work/evening.xml" --time 12:00
[ "$status" -eq 0 ] || fail "render --sky --time exits $status"
! cmp -s "$work/file.png" "$work/noon.png" || fail "--time on top of --sky changed nothing"

run export gradient --out "$work/gradient.png" --rows 16 --columns 32 --date 2024-12-21 --time 08:15 --latitude -33.9
[ "$status" -eq 0 ] || fail "export gradient with time and place exits $status"
[ "$(identify_as "$work/gradient.png")" = "PNG 32x16" ] || fail "gradient.png is $(identify_as "$work/gradient.png")"
run export cube --out "$work/cube.png" --size 16 --hour 7 --day 100 --longitude 10
[ "$status" -eq 0 ] || fail "export cube with time and place exits $status"
[ "$(identify_as "$work/cube_front.png")" = "PNG 16x16" ] || fail "cube_front.png is $(identify_as "$work/cube_front.png")"

# A gradient time-lapse: one file per step, byte for byte the same with two jobs as with one.
run export timelapse --from 06:00 --to 09:00 --step 60 --kind gradient --rows 16 --columns 32 \
    --out "$work/one/g_%04d.png"
[ "$status" -eq 4 ] || fail "a time-lapse into a missing folder exits $status, expected 4"
mkdir -p "$work/one" "$work/two"
run export timelapse --from 06:00 --to 09:00 --step 60 --kind gradient --rows 16 --columns 32 \
    --out "$work/one/g_%04d.png"
[ "$status" -eq 0 ] || fail "gradient time-lapse exits $status"
grep -q "^time-lapse: 4 of 4 steps written, 0 already there, in [0-9.]* s$" "$work/stdout" \
    || fail "the time-lapse reports $(cat "$work/stdout")"
[ "$(ls "$work/one")" = "$(printf 'g_%04d.png\n' 0 1 2 3)" ] || fail "gradient files: $(ls "$work/one")"
run export timelapse --from 06:00 --to 09:00 --step 60 --kind gradient --rows 16 --columns 32 \
    --out "$work/two/g_%04d.png" --jobs 2
[ "$status" -eq 0 ] || fail "gradient time-lapse --jobs 2 exits $status"
for step in 0000 0001 0002 0003; do
    cmp -s "$work/one/g_$step.png" "$work/two/g_$step.png" || fail "step $step differs with --jobs 2"
done
! cmp -s "$work/one/g_0000.png" "$work/one/g_0003.png" || fail "the sky did not change from 06:00 to 09:00"

# Screenshots of a cloud and cube faces: the same with two jobs as with one. Cube faces byte for
# byte; screenshots of the live cloud by pixels (ImageMagick): the view keeps faint traces of
# earlier frames, so up to 0.5 % of the pixels may differ by more than 2 % (measured: 3 levels of
# 255 at most).
mkdir -p "$work/s1" "$work/s2"
for jobs in 1 2; do
    run export timelapse --from 07:00 --to 10:00 --step 60 --kind screenshot --width 64 --height 48 \
        --cloud "$cloud" --animate --out "$work/s$jobs/shot_%04d.png" --jobs $jobs
    [ "$status" -eq 0 ] || fail "screenshot time-lapse --jobs $jobs exits $status"
    run export timelapse --from 07:00 --to 08:00 --step 30 --kind cube --size 8 --cloud "$cloud" \
        --out "$work/s$jobs/cube_%04d.tga" --jobs $jobs
    [ "$status" -eq 0 ] || fail "cube time-lapse --jobs $jobs exits $status"
done
for step in 0000 0001 0002 0003; do
    [ "$(identify_as "$work/s1/shot_$step.png")" = "PNG 64x48" ] || fail "shot_$step.png is unreadable"
    differing=$(compare -metric AE -fuzz 2% "$work/s1/shot_$step.png" "$work/s2/shot_$step.png" null: 2>&1)
    [ "$differing" -le 15 ] || fail "screenshot $step differs in $differing pixels with --jobs 2"
done
[ "$(ls "$work/s1" | grep -c '^cube_')" -eq 18 ] || fail "three cube steps have 18 faces: $(ls "$work/s1")"
for face in "$work"/s1/cube_*; do
    cmp -s "$face" "$work/s2/$(basename "$face")" || fail "$(basename "$face") differs with --jobs 2"
done

# Interrupted after its first output, the time-lapse resumes: what was written stays, the rest is
# written, nothing unfinished is left. --force writes everything again.
mkdir -p "$work/resume"
lapse=(export timelapse --from 06:00 --to 11:00 --step 60 --kind gradient --rows 16 --columns 32
       --out "$work/resume/g_%04d.png")
"$cli" "${lapse[@]}" > /dev/null 2>&1 &
pid=$!
for _ in $(seq 600); do
    [ -e "$work/resume/g_0000.png" ] && break
    sleep 0.05
done
kill "$pid" 2>/dev/null
wait "$pid" 2>/dev/null
[ -e "$work/resume/g_0000.png" ] || fail "the first step was never written"
[ ! -e "$work/resume/g_0005.png" ] || fail "the time-lapse ended before it could be interrupted"
touch -d "2001-01-01" "$work"/resume/g_*.png
run "${lapse[@]}"
[ "$status" -eq 0 ] || fail "the resumed time-lapse exits $status"
written=$(sed -n 's/^time-lapse: \([0-9]*\) of 6 steps written, \([0-9]*\) already there.*/\1 \2/p' "$work/stdout")
read -r fresh kept <<< "$written"
[ -n "$written" ] && [ "$kept" -ge 1 ] && [ $((fresh + kept)) -eq 6 ] || fail "resumed: $(cat "$work/stdout")"
[ "$(find "$work/resume" -name 'g_*.png' ! -newermt 2001-01-02 | wc -l)" -eq "$kept" ] \
    || fail "steps already there were written again"
[ "$(ls "$work/resume")" = "$(printf 'g_%04d.png\n' 0 1 2 3 4 5)" ] || fail "resumed files: $(ls "$work/resume")"
run "${lapse[@]}" --force
grep -q "^time-lapse: 6 of 6 steps written, 0 already there" "$work/stdout" || fail "--force: $(cat "$work/stdout")"

# Errors: one line, status 2, nothing written.
mkdir -p "$work/bad"
while IFS= read -r args; do
    # shellcheck disable=SC2086 # the cases are word lists
    run export timelapse $args
    [ "$status" -eq 2 ] || fail "export timelapse $args exits $status, expected 2"
    [ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "export timelapse $args should say one line on standard error"
done <<CASES
--from 06:00 --to 07:00 --step 30 --out $work/bad/g.png
--from 06:00 --to 07:00 --step 30 --out $work/bad/g_%04d_%04d.png
--from 06:00 --to 07:00 --step 30 --out $work/bad/g_%s_%04d.png
--from 06:00 --to 07:00 --step 30 --kind equirect --out $work/bad/g_%04d.jpg
--from 08:00 --to 07:00 --step 30 --out $work/bad/g_%04d.png
--from 06:00 --to 25:00 --step 30 --out $work/bad/g_%04d.png
--from 06:00 --to 07:00 --step 0 --out $work/bad/g_%04d.png
--from 06:00 --to 07:00 --step 30 --out $work/bad/g_%04d.bmp
--from 06:00 --to 07:00 --step 30 --time 06:00 --out $work/bad/g_%04d.png
--from 06:00 --to 07:00 --step 30 --latitude 91 --out $work/bad/g_%04d.png
--from 06:00 --to 07:00 --step 30 --cloud $work/missing.cloud --out $work/bad/g_%04d.png
CASES
[ -z "$(ls "$work/bad")" ] || fail "refused time-lapses wrote $(ls "$work/bad")"

# Panoramas: one 2:1 picture a step, assembled from a cube whose faces do not stay behind.
mkdir -p "$work/pano"
run export timelapse --from 12:00 --to 12:30 --step 30 --kind equirect --size 32 --out "$work/pano/p_%04d.png"
[ "$status" -eq 0 ] || fail "equirect time-lapse exits $status: $(cat "$work/stderr")"
for step in 0000 0001; do
    [ "$(identify -format '%m %wx%h' "$work/pano/p_$step.png")" = "PNG 128x64" ] || fail "p_$step.png is not a 128 x 64 panorama"
done
[ "$(ls "$work/pano" | wc -l)" -eq 2 ] || fail "the equirect time-lapse left $(ls "$work/pano")"
echo "time_and_place: ok"
