#!/usr/bin/env bash
# nephora-cli's exit statuses, one row per situation: 0 done; 1 the 3D view (or a program the work
# needs) could not start; 2 the command line, a value or an input file refused; 4 an output file
# could not be written. Every failure says one line on standard error; a refusal writes nothing,
# and no half-written output is left behind.
#   bash exit_statuses.sh /path/to/nephora-cli             # the rows without the 3D view
#   bash exit_statuses.sh /path/to/nephora-cli --with-view # the rows with it (under with-display.sh)
source "$(dirname "$0")/lib.sh" "$@"
with_view=${2:-}

# Places no file can be written to, also by root (who may write into a read-only folder): below a
# regular file, and in a folder that is not there. Each OUT of a row is tried in both.
touch "$work/afile"
unwritable=("$work/afile" "$work/missing")
mkdir "$work/new" "$work/faces" # where refused commands would have written; cube faces
run cloud new "$work/good.cloud"
[ "$status" -eq 0 ] || fail "cannot make a cloud file"
echo "not a cloud" >"$work/damaged.cloud"
printf '<Graph/><Class Type="velk:sky:SkyNode"><Property Name="Haze"' >"$work/damaged.xml"
mkdir -p "$work/taken_0000.png/inside" # a time-lapse's output that cannot be put in place
small="--width 16 --height 16"
lapse="--from 06:00 --step 10 --rows 4 --columns 8" # and --to: one step or two

# NEEDS is "-" for the rows that run without the 3D view, "view" for those that need it, and
# "no-view" for those run without an X display in builds with the view.
check_row() { # EXPECTED NEEDS ARGS...
    local expected=$1 needs=$2
    shift 2
    if [ "$needs" = no-view ]; then
        status=0
        env -u DISPLAY "$cli" "$@" >"$work/stdout" 2>"$work/stderr" || status=$?
    else
        run "$@"
    fi
    [ "$status" -eq "$expected" ] || fail "$* exited with $status, expected $expected"
    [ "$expected" -eq 0 ] || [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$*: not one line on standard error"
    if [ "$expected" -eq 1 ] || [ "$expected" -eq 2 ]; then
        [ -z "$(ls "$work/new")" ] || fail "$* wrote $(ls "$work/new")"
    fi
    [ -z "$(find "$work" -name '.*')" ] || fail "$* left a partial output: $(find "$work" -name '.*')"
}

has_view=false
"$cli" render --help >/dev/null 2>&1 && has_view=true
# STATUS NEEDS ARGUMENTS (WORK is the scratch folder, OUT each unwritable place, SMALL and LAPSE the
# options above)
while read -r expected needs arguments; do
    case $needs in
    -) [ -z "$with_view" ] || continue ;;
    no-view) [ -z "$with_view" ] && $has_view || continue ;;
    view) [ -n "$with_view" ] || continue ;;
    esac
    arguments=${arguments//WORK/$work}
    arguments=${arguments//SMALL/$small}
    arguments=${arguments//LAPSE/$lapse}
    if [[ $arguments == *OUT* ]]; then
        for place in "${unwritable[@]}"; do
            # shellcheck disable=SC2086 # the rows are word lists
            check_row "$expected" "$needs" ${arguments//OUT/$place}
        done
    else
        # shellcheck disable=SC2086
        check_row "$expected" "$needs" $arguments
    fi
done <<'ROWS'
0 - --help
0 - cloud convert WORK/good.cloud WORK/converted.cloud
2 - --no-such-option
2 - frobnicate
2 - cloud
2 - cloud new
2 - cloud generate --out WORK/new/x.cloud --no-such-option
2 - cloud generate --set GridWidth=abc64x --out WORK/new/x.cloud
2 - sky new WORK/new/x.xml --latitude 91
2 - sky new WORK/new/x.txt
2 - sky gradient --out WORK/new/g.bmp
2 - cloud info WORK/missing.cloud
2 - cloud convert WORK/missing.cloud WORK/new/x.cloud
2 - cloud info WORK/damaged.cloud
2 - cloud generate --in WORK/damaged.cloud --out WORK/new/x.cloud
2 - props WORK/damaged.xml
2 - sky sun --sky WORK/damaged.xml
4 - cloud new OUT/x.cloud
4 - cloud convert WORK/good.cloud OUT/x.cloud.xml
4 - cloud generate --out OUT/x.cloudgrid
4 - props WORK/good.cloud set Wrap=false --out OUT/x.cloud
4 - sky new OUT/sky.xml
4 - camera new OUT/camera.xml
4 - sky gradient --rows 4 --columns 8 --out OUT/g.png
4 - cloud preview WORK/good.cloud --out OUT/p.png
4 no-view view new OUT/view.xml
1 no-view render --out WORK/new/x.png
1 no-view export gradient --out WORK/new/g.png
1 no-view export timelapse LAPSE --to 06:00 --out WORK/new/g_%04d.png
1 no-view export timelapse LAPSE --to 06:10 --jobs 2 --out WORK/new/g_%04d.png
2 view render SMALL --out WORK/new/x.bmp
2 view render SMALL --cloud WORK/damaged.cloud --out WORK/new/x.png
2 view export gradient --sky WORK/damaged.xml --out WORK/new/g.png
4 view render SMALL --frames 1 --out OUT/x.png
4 view render SMALL --frames 1 --screenshot OUT/x.png
4 view export gradient --rows 4 --columns 8 --out OUT/g.png
4 view export cube --size 8 --out OUT/c.png
4 view export cube --size 8 --out WORK/faces/c.png --sh OUT/sh.json
4 view export timelapse LAPSE --to 06:00 --out OUT/g_%04d.png
4 view export timelapse LAPSE --to 06:00 SMALL --kind screenshot --out OUT/s_%04d.png
4 view export timelapse LAPSE --to 06:10 --jobs 2 --out OUT/g_%04d.png
4 view export timelapse LAPSE --to 06:00 --force --out WORK/taken_%04d.png
ROWS
echo "exit_statuses: ok${with_view:+ (with the 3D view)}"
