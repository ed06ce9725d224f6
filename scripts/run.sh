#!/usr/bin/env bash
# Installs what is needed, builds the program into build/ and runs it. With no display it runs
# in a virtual one, saves a screenshot of the window to out/screenshot.png and ends.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSPLITPANES_BENCHMARKS=OFF >/dev/null
# Everything the build folder holds, the icon files too, so that installing from it works.
cmake --build build

if [ -n "${DISPLAY:-}" ]; then
    exec build/splitpanes
fi

source scripts/xvfb.sh
program=
cleanup() {
    [ -z "$program" ] || stop_process "$program"
    stop_xvfb
}
trap cleanup EXIT
# Room for the window at up to twice its size (QT_SCALE_FACTOR).
start_xvfb 2560x1600x24
# On the virtual display, whatever platform the caller's environment names.
QT_QPA_PLATFORM=xcb build/splitpanes &
program=$!
for _ in $(seq 100); do
    xwininfo -name Form1 >/dev/null 2>&1 && break
    sleep 0.1
done
xwininfo -name Form1 >/dev/null 2>&1 || { echo "The program showed no window" >&2; exit 1; }
sleep 0.5 # let the first frame reach the screen
mkdir -p out
# The window alone, menu bar and client area: with no window manager it has no frame.
window=$(xwininfo -name Form1 | awk '/Window id:/ {print $4}')
import -window "$window" out/screenshot.png
echo "Ran in a virtual display; screenshot saved to out/screenshot.png"
