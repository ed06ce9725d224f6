#!/usr/bin/env bash
# Runs scripts/test.sh in a minimal Debian of another release, made with debootstrap, on a copy
# of this checkout: so that one machine tests the program with that release's Qt and compilers.
# Needs root (debootstrap, chroot, mounts) and Debian's package archive.
#   scripts/test-in-debian.sh SUITE [ROOT]      e.g. trixie
#   scripts/test-in-debian.sh --prepare SUITE ROOT
# ROOT keeps the system between runs: made there if missing, used again if present. Without it
# the system is made in a temporary folder and removed afterwards. --prepare only makes the
# system and installs the packages that the tests use. SPLITPANES_SANITIZE passes on to
# scripts/test.sh.
set -euo pipefail
cd "$(dirname "$0")/.."

prepare_only=no
if [ "${1:-}" = --prepare ]; then
    prepare_only=yes
    shift
fi
suite=${1:?usage: scripts/test-in-debian.sh [--prepare] SUITE [ROOT]}
root=${2:-}
[ "$(id -u)" -eq 0 ] || { echo "scripts/test-in-debian.sh needs root" >&2; exit 1; }

keep=yes
if [ -z "$root" ]; then
    keep=no
    root=$(mktemp -d)
fi
mkdir -p "$root"
root=$(cd "$root" && pwd)
cleanup() {
    for mount in dev sys proc; do umount -R "$root/$mount" 2>/dev/null || true; done
    [ "$keep" = yes ] || rm -rf --one-file-system "$root"
}
trap cleanup EXIT

if [ ! -x "$root/usr/bin/apt-get" ]; then
    scripts/deps.sh debootstrap
    # The mirror this machine's own packages come from.
    mirror=$(awk '/^URIs:/ { print $2; exit }' /etc/apt/sources.list.d/debian.sources 2>/dev/null || true)
    [ -n "$mirror" ] || mirror=$(awk '/^deb / { print $2; exit }' /etc/apt/sources.list 2>/dev/null || true)
    debootstrap --variant=minbase "$suite" "$root" "${mirror:-http://deb.debian.org/debian}" >"$root.log" 2>&1 ||
        { cat "$root.log" >&2; exit 1; }
    rm -f "$root.log"
fi
cp /etc/resolv.conf "$root/etc/resolv.conf"
mount -t proc proc "$root/proc"
mount --rbind /sys "$root/sys"
mount --rbind /dev "$root/dev"

# The checkout as it is, uncommitted changes too, but none of its builds.
rm -rf "$root/project"
mkdir "$root/project"
tar -cf - --exclude=./.git --exclude='./build*' --exclude=./out . | tar -xf - -C "$root/project"

inside() {
    chroot "$root" /usr/bin/env -i HOME=/root PATH=/usr/local/sbin:/usr/local/bin:/usr/sbin:/usr/bin:/sbin:/bin \
        LANG=C.UTF-8 CI="${CI:-}" SPLITPANES_SANITIZE="${SPLITPANES_SANITIZE:-}" bash -c "cd /project && $1"
}
if [ "$prepare_only" = yes ]; then
    inside "scripts/deps.sh test"
    exit
fi
echo "Testing on Debian $(cat "$root/etc/debian_version")"
inside scripts/test.sh
