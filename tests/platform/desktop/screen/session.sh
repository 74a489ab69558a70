#!/usr/bin/env bash
# Runs a test program on a display of its own (Xvfb, with openbox managing its windows) and with a
# private session bus that activates nothing. Everything started here ends with the script.
set -euo pipefail

scratch=$(mktemp -d)
pids=()
wm=""
cleanup() {
    for pid in "${pids[@]}" $wm; do kill "$pid" 2>/dev/null || true; done
    wait 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT

Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$scratch/display" 2>"$scratch/xvfb.log" &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/display" ] && break; sleep 0.1; done
if [ ! -s "$scratch/display" ]; then
    echo "the virtual screen did not start:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi
display=":$(head -n1 "$scratch/display")"

cat >"$scratch/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
dbus-daemon --config-file="$scratch/bus.conf" --nofork --print-address=4 4>"$scratch/bus" &
pids+=($!)
for _ in $(seq 100); do [ -s "$scratch/bus" ] && break; sleep 0.1; done
bus=$(head -n1 "$scratch/bus")

# Every question to the display has a time limit of its own: a busy server must not hold the start-up.
x() { DISPLAY="$display" timeout 5 "$@"; }

# The server names its display once it listens, but on a loaded machine a client may still fail to get
# through for a while: ask it until it answers before anything else connects.
answered=""
deadline=$((SECONDS + 60))
while [ "$SECONDS" -lt "$deadline" ]; do
    x xdpyinfo >/dev/null 2>&1 && answered=yes && break
    sleep 0.1
done
if [ -z "$answered" ]; then
    echo "the virtual screen $display never answered:" >&2
    cat "$scratch/xvfb.log" >&2
    exit 1
fi

mkdir -p "$scratch/home"
# The window manager is ready once its check window stands (the root names it, and it names itself).
# A question that fails or runs out of time is only not answered yet: it must not end the script.
wm_window() { x xprop "$@" _NET_SUPPORTING_WM_CHECK 2>/dev/null | sed -n 's/.*window id # //p' || true; }
# One that ends, or does not stand within its time, is stopped and started again, a few times.
attempts=3
ready=""
for attempt in $(seq "$attempts"); do
    HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" DISPLAY="$display" \
        DBUS_SESSION_BUS_ADDRESS="$bus" openbox --sm-disable >"$scratch/openbox-$attempt.log" 2>&1 &
    wm=$!
    deadline=$((SECONDS + 30))
    while [ "$SECONDS" -lt "$deadline" ] && kill -0 "$wm" 2>/dev/null; do
        check=$(wm_window -root)
        [ -n "$check" ] && [ "$(wm_window -id "$check")" = "$check" ] && ready=yes && break
        sleep 0.1
    done
    [ -n "$ready" ] && kill -0 "$wm" 2>/dev/null && break
    ready=""
    kill "$wm" 2>/dev/null || true
    wait "$wm" 2>/dev/null || true
    wm=""
done
if [ -z "$ready" ]; then
    echo "the window manager did not start in $attempts attempts on $display:" >&2
    for attempt in $(seq "$attempts"); do
        echo "--- attempt $attempt" >&2
        cat "$scratch/openbox-$attempt.log" >&2
    done
    exit 1
fi
openbox_log="$scratch/openbox-$attempt.log"
# Only once it has brought a window to the front does the root carry _NET_ACTIVE_WINDOW, which the focus
# tests read. On a loaded machine that takes seconds, so wait for it here, once, with room to spare.
DISPLAY="$display" xmessage -name plivok-wm-probe "" >/dev/null 2>&1 &
probe=$!
pids+=("$probe")
ready=""
deadline=$((SECONDS + 60))
tick=0
while [ "$SECONDS" -lt "$deadline" ]; do
    tick=$((tick + 1))
    x xprop -root _NET_ACTIVE_WINDOW 2>/dev/null | grep -q 'window id # 0x[1-9a-f]' && ready=yes && break
    # A window mapped while the window manager was still starting counts as one it found there, and
    # such a window is not given the focus: ask for it, once a second.
    if [ $((tick % 10)) -eq 0 ]; then
        x xdotool search --classname plivok-wm-probe windowactivate >/dev/null 2>&1 || true
    fi
    sleep 0.1
done
kill "$probe" 2>/dev/null || true
wait "$probe" 2>/dev/null || true
if [ -z "$ready" ]; then
    echo "the window manager never brought a window to the front:" >&2
    cat "$openbox_log" >&2
    exit 1
fi

DISPLAY="$display" PLIVOK_TEST_BUS="$bus" "$@"
