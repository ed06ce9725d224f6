#!/usr/bin/env bash
# Drag benchmark: builds the program, the QSplitter baseline and the probes (Release,
# build-bench/), prints the cost of the move handler on its own, then starts a virtual
# display of its own and prints, from runs taken in turns, the CPU time each process spends
# per pointer motion of a real drag, and how long after each motion the bar reaches the
# screen at a 125 Hz and a 250 Hz mouse, with medians and ratios.
#   RUNS=10 MOTIONS=1000 INTERVAL_MS=4 LATENCY_RUNS=5 LATENCY_MOTIONS=400 bench/run_drag.sh
# ONLY=cpu or ONLY=latency runs one of the two probes.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/deps.sh test
build=${BUILD_DIR:-build-bench}
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DBUILD_TESTING=OFF -DSPLITPANES_BENCHMARKS=ON >/dev/null
cmake --build "$build" -j2 --target splitpanes baseline_qsplitter drag_probe latency_probe bench_drag_handlers >/dev/null

only=${ONLY:-}
if [ -z "$only" ]; then
    "$build"/bench/bench_drag_handlers
    echo
fi

source scripts/xvfb.sh
start_xvfb
trap stop_xvfb EXIT
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
if [ "$only" != latency ]; then
    "$build"/bench/drag_probe --runs "${RUNS:-10}" --motions "${MOTIONS:-1000}" --interval-ms "${INTERVAL_MS:-4}" \
        --server-pid "$XVFB_PID" "$build"/splitpanes "$build"/bench/baseline_qsplitter
    echo
fi
if [ "$only" != cpu ]; then
    "$build"/bench/latency_probe --runs "${LATENCY_RUNS:-5}" --motions "${LATENCY_MOTIONS:-400}" --intervals-ms 8,4 \
        "$build"/splitpanes "$build"/bench/baseline_qsplitter
fi
echo "load average: $(cut -d' ' -f1-3 /proc/loadavg)"
