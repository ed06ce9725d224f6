# Sourced: starts a virtual X display on a free display number, and stops it again, and
# stops a program shown on it.
#   start_xvfb [WxHxD]   sets DISPLAY and XVFB_PID
#   stop_xvfb
#   stop_process PID     asks it to end, and kills it if it has not within ten seconds
start_xvfb() {
    local screen=${1:-1024x768x24} fifo
    fifo=$(mktemp -u)
    mkfifo "$fifo"
    # -displayfd picks a free display number and reports it; -noreset keeps the server up
    # between clients.
    Xvfb -displayfd 3 -screen 0 "$screen" -nolisten tcp -noreset 3>"$fifo" >/dev/null 2>&1 &
    XVFB_PID=$!
    local number
    read -r number <"$fifo"
    rm -f "$fifo"
    export DISPLAY=":$number"
}

stop_xvfb() {
    if [ -n "${XVFB_PID:-}" ]; then
        kill "$XVFB_PID" 2>/dev/null || true
        wait "$XVFB_PID" 2>/dev/null || true
        unset XVFB_PID
    fi
}

stop_process() {
    local pid=$1
    kill "$pid" 2>/dev/null || true
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}
