#!/usr/bin/env bash
# Starts the program on the Wayland display already set up and waits until the compositor
# has been given its window: a top-level surface titled Form1 with a frame attached. Then
# ends the program.
#   program_shows_window.sh PROGRAM
set -euo pipefail
source "$(dirname "$0")/../scripts/xvfb.sh"
log=$(mktemp)
WAYLAND_DEBUG=client "$1" >"$log" 2>&1 &
program=$!
trap 'stop_process "$program"; rm -f "$log"' EXIT

shown() { grep -q 'set_title("Form1")' "$log" && grep -q 'wl_surface@[0-9]*\.attach(wl_buffer' "$log"; }
for _ in $(seq 200); do
    shown && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if ! shown; then
    echo "FAIL: no window Form1 reached the compositor"
    grep -v '^\[' "$log" || true
    exit 1
fi
echo "PASS: the program showed its window Form1 on Wayland"
