#!/usr/bin/env bash
# Start-up benchmark: builds the program and the QSplitter baseline (Release, build-bench/),
# starts a virtual display of its own and prints, from runs taken in turns, the time to the
# first complete frame and the idle resident memory of each, with medians and ratios.
#   RUNS=20 bench/run_startup.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSPLITPANES_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target splitpanes baseline_qsplitter startup_probe >/dev/null

source scripts/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
"$build"/bench/startup_probe --runs "${RUNS:-20}" "$build"/splitpanes "$build"/bench/baseline_qsplitter
