#!/usr/bin/env bash
# Makes the Debian package and checks it: its version, which its changelog and catalog
# metadata also carry; its files; dependencies that name the Qt libraries and the platform
# plugins; and that lintian finds no error and no warning in it. Where it may (as root, with
# no splitpanes installed) it also installs the package, runs the program on a virtual
# display until its window is up, checks that the window's class is the one its desktop
# entry names, purges the package and checks that none of its files is left.
#   tst_deb_package.sh SOURCE_DIRECTORY BUILD_DIRECTORY APP_ID VERSION
set -euo pipefail
source "$1/scripts/xvfb.sh"
build=$2
id=$3
version=$4
out=$(mktemp -d)
installed_here=no
program=
cleanup() {
    [ -z "$program" ] || stop_process "$program"
    stop_xvfb
    [ "$installed_here" = no ] || apt-get purge -y -qq -o DPkg::Lock::Timeout=120 splitpanes >/dev/null 2>&1 || true
    rm -rf "$out"
}
trap cleanup EXIT
fail() {
    echo "FAIL: $*"
    exit 1
}

cpack --config "$build/CPackConfig.cmake" -B "$out" >/dev/null
deb=$(echo "$out"/splitpanes_*.deb)
[ -f "$deb" ] || fail "no package made"
[ "$(dpkg-deb -f "$deb" Version)" = "$version" ] || fail "the package's version is not $version"

depends=$(dpkg-deb -f "$deb" Depends)
depends_on() { grep -Eq "(^|, )$1( |,|$)" <<<"$depends" || fail "Depends lacks $1: $depends"; }
# Each library by the name of the package that ships it on this release (Debian 13 renamed
# Qt's for its 64-bit time_t, libqt6core6 to libqt6core6t64).
multiarch=$(dpkg-architecture -qDEB_HOST_MULTIARCH)
for library in libc.so.6 libQt6Core.so.6 libQt6Gui.so.6 libQt6Widgets.so.6; do
    package=$(dpkg -S "*/$multiarch/$library" | cut -d: -f1 | sort -u)
    [ "$(wc -w <<<"$package")" = 1 ] || fail "not one package ships $library: $package"
    depends_on "$package"
done
depends_on qt6-qpa-plugins
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | LC_ALL=C sort)
expected="./usr/bin/splitpanes
./usr/share/applications/$id.desktop
./usr/share/doc/splitpanes/changelog.gz
./usr/share/doc/splitpanes/copyright
./usr/share/icons/hicolor/128x128/apps/$id.png
./usr/share/icons/hicolor/16x16/apps/$id.png
./usr/share/icons/hicolor/256x256/apps/$id.png
./usr/share/icons/hicolor/32x32/apps/$id.png
./usr/share/icons/hicolor/48x48/apps/$id.png
./usr/share/icons/hicolor/64x64/apps/$id.png
./usr/share/man/man1/splitpanes.1.gz
./usr/share/metainfo/$id.metainfo.xml"
[ "$files" = "$expected" ] || fail "the package holds other files:"$'\n'"$files"

dpkg-deb -x "$deb" "$out/root"
zcat "$out/root/usr/share/doc/splitpanes/changelog.gz" >"$out/changelog"
[ "$(dpkg-parsechangelog -l "$out/changelog" -S Version)" = "$version" ] ||
    fail "the changelog's latest entry is not version $version"
grep -q "<release version=\"$version\" " "$out/root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the catalog metadata's release is not version $version"

# Errors and warnings fail; lintian's informational tags do not.
lintian --no-cfg --fail-on error,warning "$deb" >"$out/lintian" 2>&1 ||
    fail "lintian:"$'\n'"$(grep -v '^running with root privileges' "$out/lintian")"

if [ "$(id -u)" -ne 0 ] || dpkg -s splitpanes >/dev/null 2>&1; then
    echo "PASS: package version, contents, dependencies and lintian (install, run and removal left out: needs root and no splitpanes installed)"
    exit 0
fi

installed_here=yes
apt-get install -y -qq --no-install-recommends -o DPkg::Lock::Timeout=120 "$deb" >/dev/null ||
    fail "the package does not install"
start_xvfb
# On the virtual display, whatever platform the caller's environment names.
QT_QPA_PLATFORM=xcb /usr/bin/splitpanes &
program=$!
for _ in $(seq 200); do
    xwininfo -name Form1 >/dev/null 2>&1 && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
xwininfo -name Form1 >/dev/null 2>&1 || fail "the installed program showed no window"
# On X11 the desktop finds a window's entry by the class that the entry names.
class=$(sed -n 's/^StartupWMClass=//p' "/usr/share/applications/$id.desktop")
xprop -name Form1 WM_CLASS | grep -q "= \"$class\"," || fail "the window's class is not $class: $(xprop -name Form1 WM_CLASS)"
stop_process "$program"
program=

apt-get purge -y -qq -o DPkg::Lock::Timeout=120 splitpanes >/dev/null || fail "the package does not purge"
installed_here=no
! dpkg -s splitpanes >/dev/null 2>&1 || fail "dpkg still knows the package after purge"
for path in $expected; do
    [ ! -e "${path#.}" ] || fail "${path#.} left after purge"
done
echo "PASS: package version, contents, dependencies and lintian; installed, ran with its class and purged cleanly"
