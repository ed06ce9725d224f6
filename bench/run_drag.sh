#!/usr/bin/env bash
# Drag benchmark: builds the program, the QSplitter baseline and the probes (Release,
# build-bench/), prints the cost of the move handler on its own, then starts a virtual
# display of its own and prints, from runs taken in turns, the CPU time each process spends
# per pointer motion of a real drag, with medians and ratios.
#   RUNS=10 MOTIONS=1000 INTERVAL_MS=4 bench/run_drag.sh
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSPLITPANES_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target splitpanes baseline_qsplitter drag_probe bench_drag_handlers >/dev/null

"$build"/bench/bench_drag_handlers
echo

source scripts/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
"$build"/bench/drag_probe --runs "${RUNS:-10}" --motions "${MOTIONS:-1000}" --interval-ms "${INTERVAL_MS:-4}" \
    --server-pid "$XVFB_PID" "$build"/splitpanes "$build"/bench/baseline_qsplitter
