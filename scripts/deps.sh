#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages. Installs only
# what is missing, so a second run costs no network.
#   scripts/deps.sh run    what building the program and showing it on a virtual display needs,
#                          with the tool that takes its screenshot
#   scripts/deps.sh build      what building the program, the tests and the benchmarks needs (GCC)
#   scripts/deps.sh sanitizer  that and Clang, for the sanitizer build
#   scripts/deps.sh test       that and what running the tests and benchmarks needs
#   scripts/deps.sh debootstrap  what scripts/test-in-debian.sh needs to make another release
# Each set holds only what its step needs, so that scripts/test.sh starts compiling early and
# installs the rest meanwhile; ImageMagick is for the screenshot alone.
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgl-dev fonts-dejavu-core)
[ "${1:-run}" != debootstrap ] || packages=(debootstrap)
virtual_display=(xvfb xauth x11-utils)
case "${1:-run}" in
    run) packages+=("${virtual_display[@]}" imagemagick) ;;
    build | sanitizer | test) packages+=(libbenchmark-dev libxdamage-dev libxtst-dev libx11-dev libxext-dev libxcb-xfixes0-dev) ;;
esac
if [ "${1:-run}" = sanitizer ] || [ "${1:-run}" = test ]; then
    # llvm for llvm-symbolizer, which names the functions in a sanitizer's report, and so lets
    # tests/lsan.supp match them.
    packages+=(clang lld libclang-rt-dev llvm)
fi
if [ "${1:-run}" = test ]; then
    packages+=("${virtual_display[@]}" x11-xserver-utils xdotool openbox wmctrl clang-format time procps
               desktop-file-utils dpkg-dev file weston qt6-wayland sway wayvnc grim dbus at-spi2-core
               python3-pyatspi orca speech-dispatcher appstream appstream-compose lintian qt6ct xsettingsd
               qt6-gtk-platformtheme xdg-desktop-portal xdg-desktop-portal-gtk dconf-gsettings-backend libglib2.0-bin)
    # Plasma's platform theme and Breeze for Qt 6 come with Debian 13; Debian 12 has them for Qt 5 only.
    [ "$(. /etc/os-release && echo "${VERSION_ID%%.*}")" -lt 13 ] || packages+=(plasma-integration kde-style-breeze)
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed" || missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
# A CI machine is thrown away after its run, so there dpkg skips the syncs that keep files
# whole through a crash mid-install: beside a build they made an install three times as long.
unsafe=()
[ -z "${CI:-}" ] || unsafe=(-o Dpkg::Options::=--force-unsafe-io)
$sudo apt-get install -y -qq --no-install-recommends "${unsafe[@]}" "${missing[@]}" >/dev/null
