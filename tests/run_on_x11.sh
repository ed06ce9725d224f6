#!/usr/bin/env bash
# Runs a test program on Qt's X11 platform in a virtual display of its own. With
# --accessibility it runs in a private D-Bus session with the accessibility bus up, so that
# Qt's bridge to screen readers is active as on a desktop where one runs. With --two-monitors
# the display is two monitors side by side, the left at scale 1 and the right at scale 2, as
# RandR and QT_SCREEN_SCALE_FACTORS give them to Qt.
#   run_on_x11.sh [--accessibility | --two-monitors] PROGRAM [ARGUMENTS...]
set -euo pipefail
source "$(dirname "$0")/../scripts/xvfb.sh"
accessibility=no
monitors=one
case "${1:-}" in
--accessibility) accessibility=yes && shift ;;
--two-monitors) monitors=two && shift ;;
esac

# Room for the window at twice its size.
start_xvfb 2560x1600x24
trap stop_xvfb EXIT
export QT_QPA_PLATFORM=xcb
if [ $monitors = two ]; then
    # The left one takes Xvfb's only output, whose own monitor covering both then goes.
    xrandr --setmonitor left 1280/338x1600/423+0+0 screen >/dev/null
    xrandr --setmonitor right 1280/338x1600/423+1280+0 none >/dev/null
    export QT_SCREEN_SCALE_FACTORS="left=1;right=2"
fi
if [ $accessibility = no ]; then
    "$@"
    exit
fi
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
# The bus starts on request, and Qt joins only a bus that is already up.
dbus-run-session -- bash -c 'dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.a11y.Bus.GetAddress >/dev/null && exec "$@"' bash "$@" 2> >(grep -v "fd limit\|dbus-daemon\|SpiRegistry" >&2)
