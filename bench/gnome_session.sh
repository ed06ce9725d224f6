# Sourced: a GNOME session of the benchmark's own, as the desktop portal publishes GNOME's style:
# a session bus that starts only the portal, its GTK back end and dconf, and the portal running.
#   start_gnome_session dark|default   sets the session's environment and the style, starts the portal
#   stop_gnome_session                 ends every process on the bus, then the bus, and removes the
#                                      session's folder
start_gnome_session() {
    GNOME_SESSION=$(mktemp -d)
    mkdir -m 700 "$GNOME_SESSION/runtime"
    mkdir "$GNOME_SESSION/services"
    local service
    for service in org.freedesktop.portal.Desktop org.freedesktop.impl.portal.desktop.gtk ca.desrt.dconf; do
        ln -s "/usr/share/dbus-1/services/$service.service" "$GNOME_SESSION/services/"
    done
    cat >"$GNOME_SESSION/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig><type>session</type><listen>unix:path=$GNOME_SESSION/runtime/bus</listen>
<servicedir>$GNOME_SESSION/services</servicedir>
<policy context="default"><allow send_destination="*" eavesdrop="true"/><allow eavesdrop="true"/><allow own="*"/></policy>
</busconfig>
CONF
    export HOME=$GNOME_SESSION XDG_CONFIG_HOME=$GNOME_SESSION/config XDG_CACHE_HOME=$GNOME_SESSION/cache
    export XDG_RUNTIME_DIR=$GNOME_SESSION/runtime XDG_CURRENT_DESKTOP=GNOME
    dbus-daemon --config-file="$GNOME_SESSION/bus.conf" --nofork --print-address=1 >"$GNOME_SESSION/address" \
        2>/dev/null &
    GNOME_SESSION_BUS_PID=$!
    until [ -s "$GNOME_SESSION/address" ]; do sleep 0.05; done
    DBUS_SESSION_BUS_ADDRESS=$(head -n1 "$GNOME_SESSION/address")
    export DBUS_SESSION_BUS_ADDRESS
    local scheme=default
    [ "$1" != dark ] || scheme=prefer-dark
    gsettings set org.gnome.desktop.interface color-scheme "$scheme"
    # The portal runs before the first program, as in a desktop session.
    dbus-send --session --print-reply --dest=org.freedesktop.portal.Desktop /org/freedesktop/portal/desktop \
        org.freedesktop.portal.Settings.Read string:org.freedesktop.appearance string:color-scheme >/dev/null
}

stop_gnome_session() {
    [ -n "${GNOME_SESSION:-}" ] || return 0
    local name pid
    # The process of each connection on the bus: the services it started (the tools asking are
    # gone by the time they are asked to end).
    for name in $(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                      org.freedesktop.DBus.ListNames | grep -o '":[0-9.]*"' | tr -d '"'); do
        pid=$(dbus-send --session --print-reply --dest=org.freedesktop.DBus /org/freedesktop/DBus \
                  org.freedesktop.DBus.GetConnectionUnixProcessID "string:$name" 2>/dev/null || true)
        pid=$(awk '/uint32/ { print $2 }' <<<"$pid")
        [ -z "$pid" ] || stop_process "$pid"
    done
    stop_process "$GNOME_SESSION_BUS_PID"
    rm -rf "$GNOME_SESSION"
    unset GNOME_SESSION
}
