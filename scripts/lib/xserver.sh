# Starts an Xvfb on a free display for the tests that need a real X server (keystrokes, focus,
# clipboard, tray, screenshots) and exports DISPLAY. -noreset keeps keyboard layouts set by tests.
# A window manager (openbox) places, decorates and focuses windows as a user's desktop does; a small
# panel (trayer) gives the server a system tray; without it the tray tests skip themselves.
XSERVER_PID=""
WM_PID=""
TRAYER_PID=""

start_xserver() {
    local d
    for d in $(seq 91 140); do
        [ -e "/tmp/.X11-unix/X$d" ] || [ -e "/tmp/.X$d-lock" ] || break
    done
    Xvfb ":$d" -screen 0 1600x1200x24 -noreset -nolisten tcp >/tmp/xvfb-$d.log 2>&1 &
    XSERVER_PID=$!
    local i
    for i in $(seq 1 100); do
        [ -e "/tmp/.X11-unix/X$d" ] && break
        sleep 0.1
    done
    if [ ! -e "/tmp/.X11-unix/X$d" ]; then
        echo "Xvfb did not start on :$d" >&2
        cat "/tmp/xvfb-$d.log" >&2
        return 1
    fi
    export DISPLAY=":$d"
    unset QT_QPA_PLATFORM
    start_window_manager || echo "no window manager on $DISPLAY" >&2
    start_trayer || echo "no system tray on $DISPLAY: tray tests will be skipped" >&2
}

start_window_manager() {
    command -v openbox >/dev/null || return 1
    openbox --sm-disable >/tmp/openbox-${DISPLAY#:}.log 2>&1 &
    WM_PID=$!
    local i
    for i in $(seq 1 50); do
        kill -0 "$WM_PID" 2>/dev/null || break
        # A running window manager names its check window on the root window.
        xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && return 0
        sleep 0.1
    done
    kill "$WM_PID" 2>/dev/null || true
    WM_PID=""
    return 1
}

start_trayer() {
    command -v trayer >/dev/null || return 1
    trayer --edge top --align right --widthtype request --height 24 >/tmp/trayer-${DISPLAY#:}.log 2>&1 &
    TRAYER_PID=$!
    local i
    for i in $(seq 1 50); do
        kill -0 "$TRAYER_PID" 2>/dev/null || break
        xdotool search --classname trayer >/dev/null 2>&1 && return 0
        sleep 0.1
    done
    kill "$TRAYER_PID" 2>/dev/null || true
    TRAYER_PID=""
    return 1
}

stop_xserver() {
    if [ -n "$TRAYER_PID" ]; then
        kill "$TRAYER_PID" 2>/dev/null || true
        wait "$TRAYER_PID" 2>/dev/null || true
        TRAYER_PID=""
    fi
    if [ -n "$WM_PID" ]; then
        kill "$WM_PID" 2>/dev/null || true
        wait "$WM_PID" 2>/dev/null || true
        WM_PID=""
    fi
    if [ -n "$XSERVER_PID" ]; then
        kill "$XSERVER_PID" 2>/dev/null || true
        wait "$XSERVER_PID" 2>/dev/null || true
    fi
}
