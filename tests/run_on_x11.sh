#!/usr/bin/env bash
# Runs a test program on Qt's X11 platform in a virtual display of its own. With
# --accessibility it runs in a private D-Bus session with the accessibility bus up, so that
# Qt's bridge to screen readers is active as on a desktop where one runs.
#   run_on_x11.sh [--accessibility] PROGRAM [ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/../scripts/xvfb.sh"
accessibility=no
if [ "${1:-}" = --accessibility ]; then
    accessibility=yes
    shift
fi

# Room for the window at twice its size.
start_xvfb 2560x1600x24
trap stop_xvfb EXIT
export QT_QPA_PLATFORM=xcb
if [ $accessibility = no ]; then
    "$@"
    exit
fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The bus starts on request, and Qt joins only a bus that is already up.
dbus-run-session -- bash -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null && exec "$@"' bash "$@" 2> >(grep -v "fd limit\|dbus-daemon\|SpiRegistry" >&2)
