#!/usr/bin/env bash
# Makes the Debian package and checks it: its files, and dependencies that name the Qt
# libraries and the platform plugins. Where it may (as root, with no splitpanes installed)
# it also installs the package, runs the program on a virtual display until its window is
# up, purges the package and checks that none of its files is left.
#   tst_deb_package.sh SOURCE_DIRECTORY BUILD_DIRECTORY
set -euo pipefail
source "$1/scripts/xvfb.sh"
build=$2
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

depends=$(dpkg-deb -f "$deb" Depends)
for package in libc6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-qpa-plugins; do
    grep -Eq "(^|, )$package( |,|$)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
files=$(dpkg-deb -c "$deb" | awk '{ print $6 }' | grep -v '/$' | sort)
expected="./usr/bin/splitpanes
./usr/share/applications/splitpanes.desktop
./usr/share/icons/hicolor/128x128/apps/splitpanes.png
./usr/share/icons/hicolor/16x16/apps/splitpanes.png
./usr/share/icons/hicolor/256x256/apps/splitpanes.png
./usr/share/icons/hicolor/32x32/apps/splitpanes.png
./usr/share/icons/hicolor/48x48/apps/splitpanes.png
./usr/share/icons/hicolor/64x64/apps/splitpanes.png"
[ "$files" = "$expected" ] || fail "the package holds other files:"$'\n'"$files"

if [ "$(id -u)" -ne 0 ] || dpkg -s splitpanes >/dev/null 2>&1; then
    echo "PASS: package contents and dependencies (install, run and removal left out: needs root and no splitpanes installed)"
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
stop_process "$program"
program=

apt-get purge -y -qq -o DPkg::Lock::Timeout=120 splitpanes >/dev/null || fail "the package does not purge"
installed_here=no
! dpkg -s splitpanes >/dev/null 2>&1 || fail "dpkg still knows the package after purge"
for path in $expected; do
    [ ! -e "${path#.}" ] || fail "${path#.} left after purge"
done
echo "PASS: package contents and dependencies; installed, ran and purged cleanly"
