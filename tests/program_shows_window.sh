#!/usr/bin/env bash
# Starts the program on the Wayland display already set up and waits until the compositor
# has been given its window: a top-level surface titled Form1 with a frame attached. Then
# checks that the window's app id, by which the compositor finds the program's desktop entry,
# is APP_ID, and ends the program.
#   program_shows_window.sh PROGRAM APP_ID
# What the compositor was given is read from its log (run_on_wayland.sh), where Weston writes
# each request it receives as 'client 0x... rq interface@id.request(arguments)', from Weston 14
# on with '(PID n)' before 'rq'. That layout is Weston's own and not a stable interface: if it
# changes, no window is found and this fails.
set -euo pipefail
source "$(dirname "$0")/../scripts/xvfb.sh"
id=$2
compositor_log=${WAYLAND_COMPOSITOR_LOG:?run under run_on_wayland.sh}
output=$(mktemp)
"$1" >"$output" 2>&1 &
program=$!
trap 'stop_process "$program"; rm -f "$output"' EXIT

# The program is the client that titled a top-level surface Form1; the compositor's other
# clients (its shell, its keyboard) attach buffers too.
by='( \(PID [0-9]*\))? rq'
client() { grep -Eo "client 0x[0-9a-f]*$by xdg_toplevel@[0-9]*\.set_title\(\"Form1\"\)" "$compositor_log" | head -1 | cut -d' ' -f2; }
shown() {
    local from
    from=$(client)
    [ -n "$from" ] && grep -Eq "client $from$by wl_surface@[0-9]*\.attach\(wl_buffer" "$compositor_log"
}
for _ in $(seq 200); do
    shown && break
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
if ! shown; then
    echo "FAIL: no window Form1 reached the compositor"
    cat "$output"
    exit 1
fi
app_id=$(grep -Eo "client $(client)$by xdg_toplevel@[0-9]*\.set_app_id\(\"[^\"]*\"\)" "$compositor_log" | tail -1 |
    sed 's/.*set_app_id("\(.*\)")$/\1/')
[ "$app_id" = "$id" ] || { echo "FAIL: the window's app id is '$app_id', not the desktop entry's id $id"; exit 1; }
echo "PASS: the program showed its window Form1 on Wayland, with the app id $id"
