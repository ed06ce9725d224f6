#!/usr/bin/env bash
# Installs what is needed, builds the program and runs it. With no display it runs in a
# virtual one, saves a screenshot of the window to out/screenshot.png and ends.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh run
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSPLITPANES_BENCHMARKS=OFF >/dev/null
cmake --build build --target splitpanes

if [ -n "${DISPLAY:-}" ]; then
    exec build/splitpanes
fi

source scripts/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
build/splitpanes &
program=$!
for _ in $(seq 100); do
    xwininfo -name Form1 >/dev/null 2>&1 && break
    sleep 0.1
done
sleep 0.5 # let the first frame reach the screen
mkdir -p out
# The window alone, menu bar and client area: with no window manager it has no frame.
window=$(xwininfo -name Form1 | awk '/Window id:/ {print $4}')
import -window "$window" out/screenshot.png
kill "$program" 2>/dev/null || true
wait "$program" 2>/dev/null || true
echo "Ran in a virtual display; screenshot saved to out/screenshot.png"
