#!/usr/bin/env bash
# nephora-cubemap refuses bad work with one line on standard error, a status other than 0 and 1
# (1 tells the caller the tool did not start), and writes nothing; file names holding spaces,
# quotes, semicolons or "$(...)" are plain names.
# Usage: bash refusals.sh /path/to/nephora-cubemap
source "$(dirname "$0")/../lib.sh" "$@"
export PYTHONPATH="$(cd "$(dirname "$0")" && pwd)"
cd "$work"

python3 - <<'PY'
import cubefiles as c
sky = lambda d: c.code(d) + (1.0,)
c.write_faces("good", "tga", 8, sky)
c.write_tga("small.tga", 4, lambda x, y: (1, 0, 0, 1))
with open("wide.tga", "wb") as f:  # 8 x 4
    import struct
    f.write(struct.pack("<BBBHHBHHHHBB", 0, 0, 2, 0, 0, 0, 0, 0, 8, 4, 32, 0x28) + bytes(8 * 4 * 4))
open("broken.png", "wb").write(b"\x89PNG\r\n\x1a\nnot really")
PY
faces() { # the six good faces, with one import replaced: faces SWITCH FILE
    for f in ZNeg:bottom ZPos:top XPos:left XNeg:right YPos:front YNeg:back; do
        if [ "-importFace${f%%:*}" = "${1:-}" ]; then echo "$1:$2"; else echo "-importFace${f%%:*}:good_${f#*:}.tga"; fi
    done
}
dds=(-consoleErrorOutput -exportFilename:out.dds -exportCubeDDS -exportPixelFormat:DXT1 -exit)

# status, then the arguments (one per line after the first), then what the error must mention.
refuse() {
    local want=$1 mention=$2; shift 2
    run "$@"
    [ "$status" -eq "$want" ] || fail "$* exited with $status, not $want"
    [ "$(wc -l <"$work/stderr")" -eq 1 ] || fail "$* did not write one line of error"
    grep -qF -- "$mention" "$work/stderr" || fail "$*: the error does not mention '$mention'"
    [ -z "$(ls out.* 2>/dev/null)" ] || fail "$*: a file was written"
}
mapfile -t good < <(faces)
refuse 2 "-bogus" "${good[@]}" "${dds[@]}" -bogus
refuse 2 "-importFaceZNeg: is missing" "${good[@]:1}" "${dds[@]}"
refuse 2 "unknown pixel format" "${good[@]}" -exportFilename:out.dds -exportCubeDDS -exportPixelFormat:BC7
refuse 2 "nothing to make" "${good[@]}"
mapfile -t small < <(faces -importFaceYPos small.tga)
refuse 3 "small.tga" "${small[@]}" "${dds[@]}"
mapfile -t wide < <(faces -importFaceXNeg wide.tga)
refuse 3 "square" "${wide[@]}" "${dds[@]}"
mapfile -t broken < <(faces -importFaceZPos broken.png)
refuse 3 "broken.png" "${broken[@]}" "${dds[@]}"
mapfile -t missing < <(faces -importFaceYNeg nowhere.tga)
refuse 3 "nowhere.tga" "${missing[@]}" "${dds[@]}"
refuse 4 "no/such" "${good[@]}" -exportFilename:no/such/out.dds -exportCubeDDS

# Names that a shell would take apart are names here, for faces and outputs alike.
odd='sky; $(touch pwned) `touch pwned2` "q" it'\''s'
for f in bottom top left right front back; do cp "good_$f.tga" "$odd $f.tga"; done
run -importFaceZNeg:"$odd bottom.tga" -importFaceZPos:"$odd top.tga" -importFaceXPos:"$odd left.tga" \
    -importFaceXNeg:"$odd right.tga" -importFaceYPos:"$odd front.tga" -importFaceYNeg:"$odd back.tga" \
    -exportFilename:"$odd.dds" -exportCubeDDS -exportCrossPrefix:"$odd" -exportCubeCross
[ "$status" -eq 0 ] || fail "odd names: status $status"
[ -s "$odd.dds" ] && [ -s "$odd.pfm" ] || fail "odd names: the DDS or the cross is missing"
[ -e pwned ] || [ -e pwned2 ] && fail "a file name was run as a command"
[ -z "$(ls -A | grep '^\.')" ] || fail "a partial file was left behind"
exit 0
