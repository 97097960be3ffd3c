#!/usr/bin/env bash
# One rule for NAME=VALUE wherever a property is set: `props FILE set`, `cloud generate --set` and
# `sky|view|camera new --set`. Each case goes through both commands that can set the property on
# its node (props set on a file of the node, and the command that makes one). A value is taken only
# when it is wholly a value of the property's type and within its range, and then both files hold
# it alike; anything else is refused by both with status 2 and the same one line on standard
# error, and no file is written.
#   bash assignments.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

nodes="cloud sky camera"
"$cli" view --help >/dev/null 2>&1 && nodes="$nodes view" # builds with the 3D view
# A file of each node, all XML (a cloud's as cloud.xml).
for node in $nodes; do
    run "$node" new "$work/$node.xml"
    [ "$status" -eq 0 ] || fail "cannot make a $node file"
done

# set_by COMMAND NODE NAME=VALUE OUT: sets the property with one of the two commands.
set_by() {
    case $1 in
    props) run props "$work/$2.xml" set "$3" --out "$4" ;;
    new) if [ "$2" = cloud ]; then run cloud generate --set "$3" --out "$4"; else run "$2" new "$4" --set "$3"; fi ;;
    esac
}

# The value as `props` lists it, white space left out ("   1,   2,   3" is a vector 1,2,3).
shown() { # FILE NAME
    run props "$1"
    sed -n "s/^ *$2 = \(.*\)  (.*/\1/p" "$work/stdout" | tr -d ' '
}

# NODE NAME=VALUE  what props then lists, or "refused"
while read -r node assignment expected; do
    case " $nodes " in *" $node "*) ;; *) continue ;; esac
    name=${assignment%%=*}
    first_line=
    for command in props new; do
        out="$work/$command.$node.xml"
        rm -f "$out"
        set_by "$command" "$node" "$assignment" "$out"
        what="$command $node $assignment"
        if [ "$expected" = refused ]; then
            [ "$status" -eq 2 ] || fail "$what exited with $status, expected 2"
            [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$what: not one line on standard error"
            [ ! -e "$out" ] || fail "$what wrote a file"
            [ -z "$first_line" ] || [ "$(cat "$work/stderr")" = "$first_line" ] ||
                fail "$what: another refusal than '$first_line'"
            first_line=$(cat "$work/stderr")
        else
            [ "$status" -eq 0 ] || fail "$what exited with $status"
            value=$(shown "$out" "$name")
            [ "$value" = "$expected" ] || fail "$what: $name is '$value', expected '$expected'"
        fi
    done
done <<'CASES'
cloud GridWidth=64 64
cloud GridWidth=+512 512
cloud GridWidth=abc64x refused
cloud GridWidth=64x refused
cloud GridWidth=6.4e1 refused
cloud GridWidth= refused
cloud GridWidth=-8 refused
cloud GridWidth=1000 refused
cloud GridWidth=4 refused
cloud NoisePeriod=65536 65536
cloud NoisePeriod=65537 refused
cloud NoisePeriod=2147483647 refused
cloud NoisePeriod=2147483648 refused
cloud NoisePeriod=4294967295 refused
cloud NoisePeriod=4294967296 refused
cloud Humidity=0.25 0.25
cloud Humidity=1e-1 0.1
cloud Humidity=1 1
cloud Humidity=1.5 refused
cloud Humidity=-0.1 refused
cloud Humidity=0.5x refused
cloud Humidity= refused
cloud Humidity=nan refused
cloud Humidity=inf refused
cloud Humidity=-inf refused
cloud Humidity=1e39 refused
cloud Wrap=false 0
cloud Wrap=1 1
cloud Wrap=2 refused
cloud Wrap=yes refused
cloud Wrap= refused
cloud MemoryUsage=5 refused
cloud NoSuchThing=1 refused
sky Year=2024 2024
sky Year=-44 -44
sky Year=2024x refused
sky Year=2147483648 refused
sky Steps=50 50
sky Steps=0 refused
sky Longitude=3.1415927 3.14159
sky Longitude=3.1416 refused
sky Latitude=-1.57 -1.57
sky Latitude=-1.5701 refused
sky Haze=5abc refused
camera VerticalFieldOfViewInRadians=0.5 0.5
camera VerticalFieldOfViewInRadians=0.5.1 refused
camera VerticalFieldOfViewInRadians=-0.5 refused
view SkyTextureSize=2048 2048
view SkyTextureSize=2147483648 refused
view SkyTextureSize=4294967296 refused
view CloudLayers=1e2 refused
view WindVector=1,-2.5,3 1,-2.5,3
view WindVector=1,2,abc refused
view WindVector=1,2 refused
view WindVector=1,2,nan refused
view DataDirectory=some/folder some/folder
CASES
echo "assignments: ok"
