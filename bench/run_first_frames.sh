#!/usr/bin/env bash
# First frames in GNOME's dark style: builds the program (Release, build-bench/), starts a virtual
# display and a GNOME session of its own in the dark style with the desktop portal running, and
# prints for each start the lists' shade in every frame from the first until the window is idle,
# and how many starts showed a light list.
#   RUNS=20 bench/run_first_frames.sh
#   PORTAL=default     the same in GNOME's default style
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSPLITPANES_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target splitpanes first_frames_probe >/dev/null

source scripts/xvfb.sh
source bench/gnome_session.sh
finish() {
    stop_gnome_session
    stop_xvfb
}
trap finish EXIT
start_xvfb
start_gnome_session "${PORTAL:-dark}"
echo "Qt $(/usr/lib/qt6/bin/qtpaths6 --qt-version), load average: $(cut -d' ' -f1-3 /proc/loadavg)"
"$build"/bench/first_frames_probe --runs "${RUNS:-20}" "$build"/splitpanes
