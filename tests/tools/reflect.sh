#!/usr/bin/env bash
# nephora-cli reflect: the classes of the reflection table, one class as text and as JSON, and
# the answer to a class the table does not hold.
# Usage: bash reflect.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"

run reflect
[ "$status" -eq 0 ] || fail "reflect exited with $status"
grep -qx "velk::graph::meta::Group" "$work/stdout" || fail "reflect does not list velk::graph::meta::Group"
# Every layer's classes publish themselves from their own source files, which the command line
# never names: each must still reach the table (a layer linked as a plain archive would lose them).
published="velk::graph::camera::Camera velk::clouds::CellularCloudNode velk::clouds::CellularCloudGrid velk::sky::SkyNode velk::sky::Sky"
if "$cli" render --help >/dev/null 2>&1; then # built with the rendering layer
    published="$published velk::visual::ogreimplementation::OgreViewNode"
fi
for class in $published; do
    grep -qx "$class" "$work/stdout" || fail "reflect does not list $class"
done

run reflect --json
[ "$status" -eq 0 ] || fail "reflect --json exited with $status"
python3 -c '
import json, sys
classes = json.load(sys.stdin)["classes"]
sys.exit(0 if "velk::graph::meta::Group" in classes else "velk::graph::meta::Group is not among the classes")
' <"$work/stdout" || fail "reflect --json does not list velk::graph::meta::Group"

run reflect velk::graph::meta::Group
[ "$status" -eq 0 ] || fail "reflect velk::graph::meta::Group exited with $status"
grep -qx "class velk::graph::meta::Group" "$work/stdout" || fail "the description does not name its class"
grep -Eq "velk::graph::meta::Node +offset 0 +direct" "$work/stdout" || fail "Node is not listed as a direct base at offset 0"

# The JSON description: every designed key, and the factory's creator as designed.
run reflect velk::graph::meta::Group --json
[ "$status" -eq 0 ] || fail "reflect velk::graph::meta::Group --json exited with $status"
python3 -c '
import json, sys
d = json.load(sys.stdin)
for key in ("class", "bases", "functions", "properties", "categories", "actions"):
    if key not in d:
        sys.exit("missing key " + key)
if d["class"] != "velk::graph::meta::Group":
    sys.exit("class is " + repr(d["class"]))
for function in d["functions"]:
    for key in ("key", "name", "return", "arguments", "convention", "static", "virtual", "inherited"):
        if key not in function:
            sys.exit("function " + repr(function) + " lacks " + key)
creators = [f for f in d["functions"] if f["key"] == "Creator"]
if len(creators) != 1:
    sys.exit("expected one function under the key Creator, found %d" % len(creators))
creator = creators[0]
expected = {"name": "Creator", "static": True, "arguments": [], "return": "velk::graph::meta::Node *"}
for key, value in expected.items():
    if creator[key] != value:
        sys.exit("Creator: %s is %r, expected %r" % (key, creator[key], value))
node = [b for b in d["bases"] if b["name"] == "velk::graph::meta::Node"]
if not node or node[0]["offset"] != 0 or node[0]["direct"] is not True:
    sys.exit("velk::graph::meta::Node is not a direct base at offset 0: %r" % node)
' <"$work/stdout" || fail "the JSON description of velk::graph::meta::Group is not as designed"

# A user error: exit status 2, one line on standard error naming the class, nothing on stdout.
run reflect velk::no::SuchClass
[ "$status" -eq 2 ] || fail "an unknown class exited with $status, expected 2"
[ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "an unknown class should print exactly one line on stderr"
grep -q "velk::no::SuchClass" "$work/stderr" || fail "the error does not name the class"
[ ! -s "$work/stdout" ] || fail "an unknown class printed on stdout"

echo "reflect: ok"
