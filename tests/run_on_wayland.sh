#!/usr/bin/env bash
# Runs a command on Qt's Wayland platform under a headless Weston compositor of its own, in
# a private runtime directory, and stops the compositor afterwards. Exits with 77, which
# the test run counts as skipped, with the reason if the compositor cannot start.
#   run_on_wayland.sh COMMAND [ARGUMENTS...]
set -euo pipefail
runtime=$(mktemp -d)
chmod 700 "$runtime"
weston_pid=
cleanup() {
    if [ -n "$weston_pid" ]; then
        kill "$weston_pid" 2>/dev/null || true
        wait "$weston_pid" 2>/dev/null || true
    fi
    rm -rf "$runtime"
}
trap cleanup EXIT

if ! command -v weston >/dev/null; then
    echo "SKIP: weston is not installed (scripts/deps.sh test installs it)"
    exit 77
fi
export XDG_RUNTIME_DIR=$runtime
socket=wayland-test
weston --backend=headless-backend.so --socket="$socket" --idle-time=0 --width=2560 --height=1600 \
    >"$runtime/weston.log" 2>&1 &
weston_pid=$!
for _ in $(seq 200); do
    [ -S "$runtime/$socket" ] && break
    kill -0 "$weston_pid" 2>/dev/null || break
    sleep 0.1
done
if [ ! -S "$runtime/$socket" ]; then
    echo "SKIP: the headless Weston compositor did not start:"
    cat "$runtime/weston.log"
    exit 77
fi

export WAYLAND_DISPLAY=$socket QT_QPA_PLATFORM=wayland
"$@"
