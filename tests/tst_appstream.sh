#!/usr/bin/env bash
# The program's catalog metadata as software centres get it. appstreamcli validates the
# installed metainfo file with no error, warning or info; then its compose tool, run over the
# installed tree as a distribution's catalog builder would, reports no error and no warning
# and makes exactly one component: the desktop application with this id, launched by its
# desktop entry, with an icon of 64 pixels or more that it found in the tree.
#   tst_appstream.sh BUILD_DIRECTORY APP_ID
set -euo pipefail
build=$1
id=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

DESTDIR=$work/root cmake --install "$build" --prefix /usr >/dev/null
metainfo=$work/root/usr/share/metainfo/$id.metainfo.xml
[ -f "$metainfo" ] || fail "no metainfo file $id.metainfo.xml installed"
# Fails on errors and warnings alike, and on any info: AppStream before 1.0 (Debian 12's 0.16)
# gives the one info that the <developer> tag, which 1.0 asks for, is unknown to it.
report=$(appstreamcli validate --no-net "$metainfo" 2>&1) || fail "appstreamcli validate:"$'\n'"$report"
infos=$(grep -E '^I: ' <<<"$report" || true)
if appstreamcli --version | grep -Eq 'AppStream version: 0\.'; then
    infos=$(grep -Ev "^I: $id:[0-9]+: unknown-tag developer$" <<<"$infos" || true)
fi
[ -z "$infos" ] || fail "appstreamcli validate:"$'\n'"$report"

report=$(cd "$work" && appstreamcli compose --no-net --no-color --print-report=full --origin=splitpanes \
    --result-root="$work/out" --hints-dir="$work/hints" "$work/root" 2>&1) || fail "appstreamcli compose:"$'\n'"$report"
! grep -Eq '^ *[EW]: ' <<<"$report" || fail "appstreamcli compose:"$'\n'"$report"
catalog=$(find "$work/out" -name splitpanes.xml.gz)
[ -n "$catalog" ] || fail "compose made no catalog:"$'\n'"$report"

python3 - "$catalog" "$id" <<'PYTHON' || fail "the catalog made from the installed tree:"$'\n'"$(zcat "$catalog")"
import gzip, pathlib, struct, sys
import xml.etree.ElementTree as ET

catalog, app_id = pathlib.Path(sys.argv[1]), sys.argv[2]
components = ET.parse(gzip.open(catalog)).getroot().findall("component")
assert len(components) == 1, f"{len(components)} components"
component = components[0]
assert component.get("type") == "desktop-application", component.get("type")
assert component.findtext("id") == app_id, component.findtext("id")
assert component.findtext("launchable[@type='desktop-id']") == app_id + ".desktop"
# Cached icons are copied beside the catalog, one folder per size: the file's own PNG header
# gives its size.
icons_dir = next(catalog.parents[1].glob("icons/*"))
sizes = []
for icon in component.findall("icon[@type='cached']"):
    png = (icons_dir / f"{icon.get('width')}x{icon.get('height')}" / icon.text).read_bytes()
    width, height = struct.unpack(">II", png[16:24])
    assert (str(width), str(height)) == (icon.get("width"), icon.get("height")), icon.attrib
    sizes.append(width)
assert sizes and max(sizes) >= 64, f"icon sizes {sizes}"
PYTHON
echo "PASS: the metainfo validates, and the catalog made from the installed tree holds $id with icons up to $(
    zcat "$catalog" | grep -o 'width="[0-9]*"' | tr -dc '0-9\n' | sort -n | tail -1) pixels"
