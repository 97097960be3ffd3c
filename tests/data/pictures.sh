#!/usr/bin/env bash
# tools/make-pictures: writes exactly its five pictures, each in the format and size the program
# loads it as, the same bytes on a second run, and each showing what it should (a blue icon with
# a white cloud, a sky that darkens upwards, a sun bright in the middle and dark at the edges,
# badges with text on them).
# Usage: bash pictures.sh [path/to/make-pictures]   (default: tools/make-pictures of this repository)
set -euo pipefail
script=${1:-"$(dirname "$0")/../../tools/make-pictures"}
command -v convert >/dev/null && command -v identify >/dev/null || { echo "SKIP: ImageMagick is not installed"; exit 0; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

"$script" "$work/a" || fail "make-pictures exited with $?"
"$script" "$work/b" || fail "make-pictures exited with $? on the second run"

expected="Icon16.ico Nephora.jpg link_to_ogre.gif suntex.jpg wx_widgets.jpg"
listed=$(cd "$work/a" && ls | sort | tr '\n' ' ' | sed 's/ $//')
[ "$listed" = "$expected" ] || fail "wrote '$listed', expected '$expected'"
for f in $expected; do
    cmp -s "$work/a/$f" "$work/b/$f" || fail "$f differs between two runs"
done

# Format and size of every frame, as ImageMagick reads them.
check_info() {
    local file=$1 want=$2 got
    got=$(identify -format '%m %wx%h;' "$work/a/$file") || fail "ImageMagick cannot read $file"
    [ "$got" = "$want" ] || fail "$file reads as '$got', expected '$want'"
}
check_info Icon16.ico 'ICO 16x16;ICO 32x32;'
check_info Nephora.jpg 'JPEG 360x120;'
check_info suntex.jpg 'JPEG 128x128;'
check_info link_to_ogre.gif 'GIF 120x40;'
check_info wx_widgets.jpg 'JPEG 120x40;'

# Brightness (0 ... 1) or a colour channel at a pixel.
at() { convert "$work/a/$1" -format "%[fx:$2]" info:; }
above() { awk -v a="$1" -v b="$2" 'BEGIN { exit !(a + 0 > b + 0) }'; }

# The icon (each size): blue near the border, white in the middle where the cloud is.
for frame in 0 1; do
    w=$(identify -format '%w' "$work/a/Icon16.ico[$frame]")
    edge=$((w / 8)) mid=$((w / 2))
    above "$(at "Icon16.ico[$frame]" "p{$edge,$mid}.b - p{$edge,$mid}.r")" 0.2 || fail "icon $w: not blue at the left edge"
    above "$(at "Icon16.ico[$frame]" "p{$mid,$mid}.intensity")" 0.85 || fail "icon $w: no white cloud in the middle"
done
# The banner: a sky darker at the top than at the bottom, blue, with something drawn on it.
above "$(at Nephora.jpg 'p{180,117}.intensity - p{180,2}.intensity')" 0.2 || fail "banner sky does not lighten downwards"
above "$(at Nephora.jpg 'p{180,2}.b - p{180,2}.r')" 0.2 || fail "banner sky is not blue"
above "$(at Nephora.jpg 'standard_deviation')" 0.1 || fail "banner is nearly uniform"
# The sun: white in the middle, a glow between, black in the corners.
above "$(at suntex.jpg 'p{64,64}.intensity')" 0.95 || fail "sun centre is not white"
above "$(at suntex.jpg 'p{64,30}.intensity')" 0.05 || fail "sun has no glow"
above 0.05 "$(at suntex.jpg 'p{2,2}.intensity')" || fail "sun corners are not dark"
above "$(at suntex.jpg 'p{64,30}.intensity')" "$(at suntex.jpg 'p{64,10}.intensity')" || fail "sun glow does not fade outwards"
# The badges: dark text on a light panel.
for badge in link_to_ogre.gif wx_widgets.jpg; do
    above "$(at $badge 'mean')" 0.7 || fail "$badge is not a light panel"
    above 0.3 "$(at $badge 'minima.intensity')" || fail "$badge carries no dark text"
done
echo "pictures: $expected"
