#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages. Installs only
# what is missing, so a second run costs no network.
#   scripts/deps.sh run    what building and running the program needs
#   scripts/deps.sh build  that and what building the tests and benchmarks needs (GCC)
#   scripts/deps.sh test   that and what running the tests and benchmarks needs
set -euo pipefail

packages=(cmake ninja-build g++ qt6-base-dev qt6-qpa-plugins libgl-dev
          fonts-dejavu-core xvfb xauth x11-utils imagemagick)
if [ "${1:-run}" = build ] || [ "${1:-run}" = test ]; then
    packages+=(libbenchmark-dev libxdamage-dev libxtst-dev libx11-dev libxext-dev)
fi
if [ "${1:-run}" = test ]; then
    packages+=(xdotool openbox wmctrl clang lld libclang-rt-dev clang-format time procps
               desktop-file-utils dpkg-dev file weston qt6-wayland dbus at-spi2-core
               python3-pyatspi appstream appstream-compose lintian)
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
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
