#!/usr/bin/env bash
# The layer boundaries of src/layers.txt: the source tree keeps them, and tools/check-layers notices
# when a copy of the tree breaks them (a model layer that includes the rendering layer, the sky
# that includes the clouds, a model header that includes the window toolkit).
# Usage: bash check_layers.sh /path/to/repository
set -u
top=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

python3 "$top/tools/check-layers" --root "$top/src" >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "the source tree crosses a layer boundary"; }

# One planted include at a time, each in a fresh copy of the tree: the check fails and names the
# file, the line and the header.
plant() { # FILE INCLUDE-LINE
    rm -rf "$work/src" "$work/fuzz" && cp -r "$top/src" "$work/src" && cp -r "$top/fuzz" "$work/fuzz"
    printf '%s\n' "$2" >>"$work/src/$1"
    local line
    line=$(wc -l <"$work/src/$1")
    status=0
    python3 "$top/tools/check-layers" --root "$work/src" >"$work/out" 2>&1 || status=$?
    [ "$status" -eq 1 ] || fail "planting '$2' in $1 exits $status, expected 1"
    grep -qF "$1:$line:" "$work/out" || { cat "$work/out" >&2; fail "the report does not name $1:$line"; }
    [ "$(grep -c ': layer ' "$work/out")" -eq 1 ] || { cat "$work/out" >&2; fail "one planted include should give one report line"; }
}
plant clouds/CellularCloudGrid.cpp '#include "visual/ogreimplementation/OgreViewNode.h"'
plant sky/Sky.h '#include "clouds/CellularCloudNode.h"'
plant clouds/TextureGenerator.cpp '#include "sky/Sky.h"'
plant graph/meta/Node.h '#include <wx/window.h>'
plant ../fuzz/perspective.cpp '#include <wx/window.h>'
plant ../fuzz/nephora_options.cpp '#include "app/NephoraFrame.h"'
plant ui/PropertyInterface.cpp '#include <OgreRoot.h>'
plant visual/ogreimplementation/OgreViewNode.cpp '#include "scene/CloudDocument.h"'
plant base/TextFunctions.h '#include "math/Vector3.h"'

# A quoted include of a header beside the file belongs to the file's own folder.
rm -rf "$work/src" "$work/fuzz" && cp -r "$top/src" "$work/src" && cp -r "$top/fuzz" "$work/fuzz"
printf '#include "CellularCloudGrid.h"\n' >>"$work/src/clouds/TextureGenerator.cpp"
python3 "$top/tools/check-layers" --root "$work/src" >"$work/out" 2>&1 || { cat "$work/out" >&2; fail "an include beside the file was taken for another layer's"; }

echo "layers: ok"
