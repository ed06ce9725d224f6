#!/usr/bin/env bash
# Installs the built program into a temporary prefix and checks what lands where: the
# program, a desktop entry that desktop-file-validate accepts and that names the installed
# program and icon, and the icon at 16 to 256 pixels in the hicolor theme, the very PNG
# files made at build time.
#   tst_install.sh BUILD_DIRECTORY ICON_DIRECTORY
set -euo pipefail
build=$1
icons=$2
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cmake --install "$build" --prefix "$prefix" >/dev/null
expected="bin/splitpanes
share/applications/splitpanes.desktop
share/icons/hicolor/128x128/apps/splitpanes.png
share/icons/hicolor/16x16/apps/splitpanes.png
share/icons/hicolor/256x256/apps/splitpanes.png
share/icons/hicolor/32x32/apps/splitpanes.png
share/icons/hicolor/48x48/apps/splitpanes.png
share/icons/hicolor/64x64/apps/splitpanes.png"
installed=$(cd "$prefix" && find . -type f -o -type l | sed 's|^\./||' | sort)
[ "$installed" = "$expected" ] || fail "installed files are not the expected ones:"$'\n'"$installed"
[ -x "$prefix/bin/splitpanes" ] || fail "the program is not executable"

entry=$prefix/share/applications/splitpanes.desktop
report=$(desktop-file-validate "$entry" 2>&1) || fail "desktop-file-validate: $report"
[ -z "$report" ] || fail "desktop-file-validate: $report"
grep -qx 'Type=Application' "$entry" || fail "the entry is not an application"
grep -qx 'Exec=splitpanes' "$entry" || fail "the entry does not start the installed program"
grep -qx 'Icon=splitpanes' "$entry" || fail "the entry does not name the installed icon"

for size in 16 32 48 64 128 256; do
    icon=$prefix/share/icons/hicolor/${size}x${size}/apps/splitpanes.png
    cmp -s "$icons/splitpanes-$size.png" "$icon" || fail "$icon is not the icon made at build time"
    file -b "$icon" | grep -q "PNG image data, $size x $size" || fail "$icon: $(file -b "$icon")"
done
echo "PASS: installed program, desktop entry and icons"
