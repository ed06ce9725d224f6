#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what lands where: the
# program; a desktop entry that desktop-file-validate accepts, named by the program's id,
# that names the installed program and icon; the catalog metadata; the icon at 16 to 256
# pixels in the hicolor theme, the very PNG files made at build time; the manual page; and
# the copyright file and changelog, which hold the top's LICENSE and the kept changelog.
#   tst_install.sh SOURCE_DIRECTORY BUILD_DIRECTORY ICON_DIRECTORY APP_ID
set -euo pipefail
source=$1
build=$2
icons=$3
id=$4
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
expected="bin/splitpanes
share/applications/$id.desktop
share/doc/splitpanes/changelog.gz
share/doc/splitpanes/copyright
share/icons/hicolor/128x128/apps/$id.png
share/icons/hicolor/16x16/apps/$id.png
share/icons/hicolor/256x256/apps/$id.png
share/icons/hicolor/32x32/apps/$id.png
share/icons/hicolor/48x48/apps/$id.png
share/icons/hicolor/64x64/apps/$id.png
share/man/man1/splitpanes.1.gz
share/metainfo/$id.metainfo.xml"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | LC_ALL=C sort)
[ "$installed" = "$expected" ] || fail "installed files are not the expected ones:"$'\n'"$installed"
[ -x "$prefix/bin/splitpanes" ] || fail "the program is not executable"

entry=$prefix/share/applications/$id.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
grep -qx 'Exec=splitpanes' "$entry" || fail "the entry does not start the installed program"
grep -qx "Icon=$id" "$entry" || fail "the entry does not name the installed icon"

for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/$id.png
    cmp -s "$icons/splitpanes-$size.png" "$icon" || fail "$icon is not the icon made at build time"
    file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon: $(file -b "$icon")"
done

doc=$prefix/share/doc/splitpanes
licence=$(sed -n '/^Permission/,$p' "$source/LICENSE")
# In the copyright file the licence's lines are indented by one space, a blank line is " .".
copied=$(sed -n '/^License: Expat$/,$p' "$doc/copyright" | tail -n +2 | sed 's/^ //; s/^\.$//')
[ "$copied" = "$licence" ] || fail "the copyright file does not hold LICENSE's terms:"$'\n'"$copied"
grep -qx "Copyright: $(sed -n 's/^Copyright (c) //p' "$source/LICENSE")" "$doc/copyright" ||
    fail "the copyright file does not name LICENSE's holder"
zcat "$doc/changelog.gz" | cmp -s - "$source/desktop/changelog" || fail "changelog.gz is not desktop/changelog"
echo "PASS: installed program, desktop entry, catalog metadata, icons, manual page and papers"
