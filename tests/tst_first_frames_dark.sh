#!/usr/bin/env bash
# The window's first frame in GNOME's dark style is dark: the program started again and again in
# a GNOME session of the test's own, with the desktop portal already running, and the lists read
# from the screen at every frame from the first (bench/first_frames_probe). No start may show a
# light list, not even for one frame before the portal's answer is taken.
#   tst_first_frames_dark.sh PROBE PROGRAM
set -euo pipefail
cd "$(dirname "$0")/.."
source scripts/xvfb.sh
source bench/gnome_session.sh
finish() {
    stop_gnome_session
    stop_xvfb
}
trap finish EXIT
unset QT_QPA_PLATFORM WAYLAND_DISPLAY
start_xvfb
start_gnome_session dark
output=$("$1" --runs 5 "$2")
echo "$output"
grep -q "^0 of 5 starts showed a light list" <<<"$output"
