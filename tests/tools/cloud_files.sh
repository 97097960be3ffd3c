#!/usr/bin/env bash
# nephora-cli cloud new / convert / info: the file formats byte for byte.
#   bash cloud_files.sh /path/to/nephora-cli
source "$(dirname "$0")/lib.sh" "$@"
set -eo pipefail
cd "$work"

# A default ".cloud" is the 233-byte node stream with one extra byte (0x0D) per 0x0A.
"$cli" cloud new a.cloud
size=$(stat -c %s a.cloud)
crlf=$(od -An -v -tx1 a.cloud | tr -s ' ' '\n' | grep -c '^0a$' || true)
[ "$size" -eq $((233 + crlf)) ] || fail "a.cloud is $size bytes with $crlf line feeds"
lone=$(od -An -v -tx1 a.cloud | tr -s ' \n' ' ' | grep -o '0d 0a' | wc -l)
[ "$lone" -eq "$crlf" ] || fail "every 0x0A must follow a 0x0D ($lone of $crlf)"
header=$(head -c 43 a.cloud | od -An -v -tx1 | tr -d ' \n')
[ "$header" = "000000001f000000$(printf 'velk::clouds::CellularCloudNode' | od -An -v -tx1 | tr -d ' \n')01000000" ] \
    || fail "node header: $header"

# An empty grid stands after the node stream of a never-generated cloud.
"$cli" cloud new a.cloudgrid
[ "$(stat -c %s a.cloudgrid)" -eq $((233 + crlf + 12)) ] || fail "a.cloudgrid size"

# Generated grid: convert to a node stream and back keeps the properties; info reports the cells.
"$cli" cloud generate --set GridWidth=64 --set GridLength=32 --set GridHeight=8 --set NoiseScale=16 \
    --set MarchSteps=10 --set Activation=0.02 --out g.cloudgrid > /dev/null
"$cli" cloud convert g.cloudgrid g.cloud
[ "$(stat -c %s g.cloud)" -lt 300 ] || fail "g.cloud should hold no cells"
"$cli" cloud convert g.cloudgrid copy.cloudgrid
cmp g.cloudgrid copy.cloudgrid || fail "converting a grid file to itself changed it"
"$cli" cloud info --json g.cloudgrid > info.json
for key in '"class": "velk::clouds::CellularCloudNode"' '"GridWidth": "64"' '"Humidity": "0.4"' '"Wrap": "1"' \
    '"cloud_cells":' '"cloud_fraction":' '"memory_usage":'; do
    grep -qF "$key" info.json || fail "info.json lacks $key"
done
tr -d ' \n' < info.json | grep -qF '"grid":[64,32,8]' || fail "grid dimensions"
cells=$(tr -d ' \n' < info.json | sed 's/.*"cloud_cells":\([0-9]*\).*/\1/')
[ "$cells" -gt 0 ] || fail "no cloudy cells"
grep -qF '"generated": true' info.json || fail "a grid file is generated"

# A node stream holds no cells: info says the cloud is not generated and counts nothing; with
# --generate it grows the cells of the same settings first (the same count as the grid file's).
"$cli" cloud info --json g.cloud > bare.json
grep -qF '"generated": false' bare.json || fail "a node stream is not generated"
! grep -qE '"(cloud_cells|cloud_fraction|grid)"' bare.json || fail "no cell counts without cells"
"$cli" cloud info g.cloud | grep -q "^not generated" || fail "the text form says it is not generated"
"$cli" cloud info --json --generate g.cloud > grown.json
grep -qF '"generated": true' grown.json || fail "--generate generates"
[ "$(tr -d ' \n' < grown.json | sed 's/.*"cloud_cells":\([0-9]*\).*/\1/')" = "$cells" ] \
    || fail "--generate grows $(cat grown.json) cells, the grid file holds $cells"

# The XML form holds the same properties: through it and back gives the same node stream.
"$cli" cloud convert g.cloudgrid g.cloud.xml
grep -q '<Property Name="GridWidth" Type="unsigned int" Value="64" />' g.cloud.xml || fail "XML property"
"$cli" cloud convert g.cloud.xml back.cloud
cmp back.cloud g.cloud || fail "XML round trip changed the properties"

# A file that is not a cloud document: one line naming it, status 2.
printf '<?xml version="1.0"?>\n<Graph />\n<Class Type="velk:sky:SkyNode" />\n' > sky.cloud.xml
run cloud info sky.cloud.xml
[ "$status" -eq 2 ] || fail "cloud info sky.cloud.xml exited $status"
[ "$(wc -l < "$work/stderr")" -eq 1 ] || fail "expected one line on stderr"
grep -q "sky.cloud.xml" "$work/stderr" || fail "the error names the file"
echo ok
