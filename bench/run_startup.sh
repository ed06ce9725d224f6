#!/usr/bin/env bash
# Start-up benchmark: builds the program and the QSplitter baseline (Release, build-bench/),
# starts a virtual display of its own and prints, from runs taken in turns, the time to the
# first complete frame and the idle resident memory of each, with medians and ratios.
#   RUNS=20 bench/run_startup.sh
#   BASELINE=PATH      another program to set against, such as an earlier build of this one
#   PORTAL=dark        both run in a GNOME session of their own with the desktop portal in the
#   PORTAL=default     dark or the default style (a session bus, dconf and the portal's GTK
#                      back end, started before the first run); unset, with no session bus
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSPLITPANES_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target splitpanes baseline_qsplitter startup_probe >/dev/null

source scripts/xvfb.sh
source bench/gnome_session.sh
finish() {
    stop_gnome_session
    stop_xvfb
}
trap finish EXIT
start_xvfb
unset DBUS_SESSION_BUS_ADDRESS
[ -z "${PORTAL:-}" ] || start_gnome_session "$PORTAL"
"$build"/bench/startup_probe --runs "${RUNS:-20}" "$build"/splitpanes "${BASELINE:-$build/bench/baseline_qsplitter}"
