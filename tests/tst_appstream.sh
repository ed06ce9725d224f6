#!/usr/bin/env bash
# The program's catalog metadata as software centres get it. appstreamcli validates the
# installed metainfo file with no error, warning or info; then its compose tool, run over the
# installed tree as a distribution's catalog builder would, reports no error and no warning
# and makes exactly one component: the desktop application with this id, launched by its
# desktop entry, with the icons it found in the tree cached at the sizes the catalog names, up
# to 64 pixels or more, in whichever image format this AppStream writes them.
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


def jxl_size(codestream):
    """Width and height from a JPEG XL codestream's size header, whose fields are packed from
    the lowest bit of each byte up, after the FF 0A signature."""
    bits, at = int.from_bytes(codestream[2:18], "little"), 0

    def read(count):
        nonlocal at
        at += count
        return (bits >> (at - count)) & ((1 << count) - 1)

    def length(small):
        return 8 * (read(5) + 1) if small else read((9, 13, 18, 30)[read(2)]) + 1

    small = read(1)
    height = length(small)
    ratio = read(3)
    if ratio == 0:
        return length(small), height
    numerator, denominator = ((1, 1), (12, 10), (4, 3), (3, 2), (16, 9), (5, 4), (2, 1))[ratio - 1]
    return height * numerator // denominator, height


def image_size(path):
    """Width and height from the header of an image in a format AppStream caches icons in: PNG,
    or JPEG XL as a bare codestream or in its box container."""
    data = path.read_bytes()
    if data.startswith(b"\x89PNG\r\n\x1a\n"):
        return struct.unpack(">II", data[16:24])
    if data.startswith(b"\0\0\0\x0cJXL \r\n\x87\n"):
        # In the container the codestream is a box's whole, jxlc, or in parts, each jxlp after
        # its 4-byte index.
        codestream, at = b"", 0
        while at + 8 <= len(data):
            size, kind = struct.unpack(">I4s", data[at:at + 8])
            start = at + (16 if size == 1 else 8)
            if size == 1:
                size = struct.unpack(">Q", data[at + 8:start])[0]
            end = len(data) if size == 0 else at + size
            codestream += {b"jxlc": data[start:end], b"jxlp": data[start + 4:end]}.get(kind, b"")
            at = end
        data = codestream
    if data.startswith(b"\xff\x0a"):
        return jxl_size(data)
    raise AssertionError(f"{path}: neither PNG nor JPEG XL, starts {data[:12].hex(' ')}")


catalog, app_id = pathlib.Path(sys.argv[1]), sys.argv[2]
components = ET.parse(gzip.open(catalog)).getroot().findall("component")
assert len(components) == 1, f"{len(components)} components"
component = components[0]
assert component.get("type") == "desktop-application", component.get("type")
assert component.findtext("id") == app_id, component.findtext("id")
assert component.findtext("launchable[@type='desktop-id']") == app_id + ".desktop"
# Cached icons are copied beside the catalog, one folder per size, in the image format this
# AppStream writes: the file's own header gives its format and size.
icons_dir = next(catalog.parents[1].glob("icons/*"))
sizes = []
for icon in component.findall("icon[@type='cached']"):
    path = icons_dir / f"{icon.get('width')}x{icon.get('height')}" / icon.text
    assert path.is_file(), f"{icon.attrib}: no {path}"
    width, height = image_size(path)
    assert (str(width), str(height)) == (icon.get("width"), icon.get("height")), f"{icon.attrib}: {width} x {height}"
    sizes.append(width)
assert sizes and max(sizes) >= 64, f"icon sizes {sizes}"
PYTHON
echo "PASS: the metainfo validates, and the catalog made from the installed tree holds $id with icons up to $(
    zcat "$catalog" | grep -o 'width="[0-9]*"' | tr -dc '0-9\n' | sort -n | tail -1) pixels"
