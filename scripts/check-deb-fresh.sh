#!/usr/bin/env bash
# Checks the Debian package on a fresh Debian 12: makes a minimal system in a directory,
# installs the package there with apt (which fetches its dependencies), runs the program
# on a virtual display until its window is up, then purges the package and checks that
# none of its files is left. Needs root and the network; not part of the test run.
#   scripts/check-deb-fresh.sh PACKAGE.deb [ROOT_DIRECTORY]
set -euo pipefail
cd "$(dirname "$0")/.."

deb=$(realpath "$1")
root=${2:-$(mktemp -d /tmp/fresh-debian.XXXXXX)}
apt-get install -y -qq --no-install-recommends debootstrap >/dev/null
[ -x "$root/usr/bin/apt-get" ] || debootstrap --variant=minbase bookworm "$root" >/dev/null

source scripts/xvfb.sh
program=
cleanup() {
    [ -z "$program" ] || stop_process "$program"
    stop_xvfb
    umount "$root/tmp/.X11-unix" 2>/dev/null || true
    umount "$root/proc" 2>/dev/null || true
}
trap cleanup EXIT
mount -t proc proc "$root/proc"
in_root() { chroot "$root" env DEBIAN_FRONTEND=noninteractive "$@"; }

cp "$deb" "$root/tmp/package.deb"
in_root apt-get update -qq
in_root apt-get install -y -qq /tmp/package.deb >/dev/null
files=$(in_root dpkg -L splitpanes | while read -r path; do [ -f "$root$path" ] && echo "$path"; done)
echo "installed:" $files

start_xvfb
mkdir -p "$root/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$root/tmp/.X11-unix"
chroot "$root" env DISPLAY="$DISPLAY" QT_QPA_PLATFORM=xcb /usr/bin/splitpanes &
program=$!
for _ in $(seq 100); do
    xwininfo -name Form1 >/dev/null 2>&1 && break
    sleep 0.1
done
xwininfo -name Form1 >/dev/null || { echo "FAIL: the program showed no window"; exit 1; }
echo "ran: window Form1 is up"
stop_process "$program"
program=

in_root apt-get purge -y -qq splitpanes >/dev/null
if in_root dpkg -s splitpanes >/dev/null 2>&1; then
    echo "FAIL: the package is still known to dpkg"
    exit 1
fi
for path in $files; do
    [ ! -e "$root$path" ] || { echo "FAIL: $path left after purge"; exit 1; }
done
echo "removed: no file left"
