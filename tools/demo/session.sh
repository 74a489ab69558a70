# A desktop of its own for driving the real Plivok from outside: a virtual screen with openbox and a
# tray, a private session bus that activates nothing, and a home folder with its XDG folders under a
# scratch folder, so the owner's own home is never read or written. Coding tools are stubs found ahead
# of every system path, so nothing here can start a real one. Sourced; every process started here is
# remembered by id and ended by session_stop, and only those.
#
#   session_isolate CMD…    runs the calling script again in a network namespace where only loopback
#                           exists, where this user may make one; plivok listens on every interface
#   session_isolated CMD…   session_isolate, and skips the calling test (code 77) where it cannot be
#   session_start SCRATCH   session_home, session_bus, session_screen, then the tray
#   session_screen SCRATCH  the virtual screen and its window manager; exports DISPLAY
#   session_home SCRATCH    the home, XDG and runtime folders and the stub tools; exports HOME and the rest
#   session_bus SCRATCH     the private session bus; exports DBUS_SESSION_BUS_ADDRESS
#   session_spawn LOG CMD…  starts a program in the background and remembers it; its id is in $spawned
#   session_forget PID      the program ended or was ended by the caller
#   session_stop            ends every remembered program, the newest first

session_pids=()
spawned=''

session_isolate() {
    if [ "${PLIVOK_ISOLATED:-}" = 1 ]; then
        ip link set lo up
        return 0
    fi
    if unshare --net --map-root-user true 2>/dev/null; then
        PLIVOK_ISOLATED=1 exec unshare --net --map-root-user "$@"
    fi
}

session_isolated() {
    session_isolate "$@"
    if [ "${PLIVOK_ISOLATED:-}" != 1 ]; then
        # Outside a network namespace the program would listen and advertise on the machine's own network.
        echo "skipped: this system gives no private network namespace (unshare -rn)" >&2
        exit 77
    fi
}

session_spawn() {
    local log=$1
    shift
    "$@" </dev/null >>"$log" 2>&1 &
    spawned=$!
    session_pids+=("$spawned")
}

session_forget() {
    local kept=() pid
    for pid in "${session_pids[@]}"; do [ "$pid" = "$1" ] || kept+=("$pid"); done
    session_pids=("${kept[@]}")
}

session_stop() {
    local i pid
    for ((i = ${#session_pids[@]} - 1; i >= 0; i--)); do
        pid=${session_pids[$i]}
        kill "$pid" 2>/dev/null || true
    done
    for pid in "${session_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    session_pids=()
}

# session_wait SECONDS COMMAND…: true once COMMAND succeeds, checked every 50 ms.
session_wait() {
    local limit=$1 i
    shift
    for ((i = 0; i < limit * 20; i++)); do
        "$@" 2>/dev/null && return 0
        sleep 0.05
    done
    return 1
}

session_home() {
    local scratch=$1
    mkdir -p "$scratch/home" "$scratch/run" "$scratch/stubs" "$scratch/logs"
    chmod 700 "$scratch/run"

    export HOME="$scratch/home" XDG_CONFIG_HOME="$scratch/home/.config" XDG_DATA_HOME="$scratch/home/.local/share" \
        XDG_CACHE_HOME="$scratch/home/.cache" XDG_STATE_HOME="$scratch/home/.local/state" \
        XDG_RUNTIME_DIR="$scratch/run" XDG_DOWNLOAD_DIR="$scratch/home/Downloads"
    mkdir -p "$XDG_CONFIG_HOME" "$XDG_DATA_HOME" "$XDG_CACHE_HOME" "$XDG_STATE_HOME"
    unset DISPLAY XAUTHORITY WAYLAND_DISPLAY SESSION_MANAGER XDG_SESSION_TYPE
    # The language comes from LANG; the character set is UTF-8 whichever locales are installed.
    unset LC_ALL LC_MESSAGES LANGUAGE
    export LANG=${PLIVOK_LANG:-pl_PL.UTF-8} LC_CTYPE=C.UTF-8 QT_QPA_PLATFORM=xcb

    local tool
    for tool in claude codex; do
        printf '#!/bin/sh\necho "%s is a stub here" >&2\nexit 1\n' "$tool" >"$scratch/stubs/$tool"
        chmod +x "$scratch/stubs/$tool"
    done
    export PATH="$scratch/stubs:$PATH"
}

session_bus() {
    local scratch=$1
    cat >"$scratch/bus.conf" <<CONF
<busconfig>
  <type>session</type>
  <listen>unix:dir=$scratch/run</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
CONF
    session_spawn "$scratch/logs/bus.log" dbus-daemon --config-file="$scratch/bus.conf" --nofork --print-address=4 \
        4>"$scratch/bus"
    session_wait 10 test -s "$scratch/bus" || { echo "the session bus did not start" >&2; return 1; }
    export DBUS_SESSION_BUS_ADDRESS
    DBUS_SESSION_BUS_ADDRESS=$(head -n 1 "$scratch/bus")
}

session_screen() {
    local scratch=$1
    session_spawn "$scratch/logs/xvfb.log" Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$scratch/display"
    session_wait 10 test -s "$scratch/display" || { echo "the virtual screen did not start" >&2; return 1; }
    export DISPLAY=":$(head -n 1 "$scratch/display")"

    session_spawn "$scratch/logs/openbox.log" openbox --sm-disable
    session_wait 10 sh -c 'xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id"' ||
        { echo "the window manager did not start" >&2; return 1; }
}

session_start() {
    local scratch=$1
    session_home "$scratch"
    session_bus "$scratch"
    session_screen "$scratch" || return 1

    # A panel along the top edge whose tray embeds icons.
    session_spawn "$scratch/logs/trayer.log" trayer --edge top --align right --height 24 --widthtype request \
        --SetDockType true --SetPartialStrut true
    session_wait 10 sh -c 'xdotool search --class trayer >/dev/null' ||
        { echo "the tray did not start" >&2; return 1; }
}

# session_port PID: the TCP port the process listens on, if any.
session_port() {
    ss -Hltnp 2>/dev/null | awk -v pid="pid=$1," 'index($0, pid) {n = split($4, a, ":"); print a[n]; exit}'
}

# session_link: the pairing link of the first phone, made from the key that plivok keeps for it in the
# file secret store of this home, as the pairing card would show it.
session_link() {
    local file
    file=$(find "$XDG_DATA_HOME/Plivok/secrets" -type f -name station 2>/dev/null | head -n 1)
    [ -n "$file" ] || { echo "no pairing key was kept" >&2; return 1; }
    echo "vesmarick://pair?k=$(base64 -w 0 "$file" | tr '+/' '-_' | tr -d '=')&n=Mac"
}

# session_tails LOG…: the end of each log that holds anything, on standard error.
session_tails() {
    local log
    for log in "$@"; do
        [ -s "$log" ] && { echo "--- ${log##*/}" >&2; tail -n 25 "$log" >&2; }
    done
    return 0
}

# session_relay BIN SCRATCH [SETTING…]: starts the stand-in relay with an authority of its own, which
# SSL_CERT_FILE then names, and a new account whose token is in SCRATCH/phone-token; its address is in
# $relay. Plivok's settings get the relay as its service and name server, with each SETTING ("key":
# value) beside them.
session_relay() {
    local bin=$1 scratch=$2 nameKey extra="" setting
    shift 2
    session_spawn "$scratch/logs/relay.log" "$bin/plivok-relay" --data "$scratch/relay" --make-ca "$scratch/ca" \
        --token-file "$scratch/phone-token"
    session_wait 20 grep -q '^token-file ' "$scratch/logs/relay.log" || { echo "the relay did not start" >&2; return 1; }
    relay=$(awk '$1 == "url" {print $2}' "$scratch/logs/relay.log")
    nameKey=$(awk '$1 == "name-key" {print $2}' "$scratch/logs/relay.log")
    export SSL_CERT_FILE
    SSL_CERT_FILE=$(awk '$1 == "ca" {print $2}' "$scratch/logs/relay.log")
    for setting in "$@"; do extra+=", $setting"; done
    mkdir -p "$XDG_CONFIG_HOME/Plivok"
    (umask 077 && printf '{"defaultServer": "%s", "nameServerKey": "%s"%s}\n' "$relay" "$nameKey" "$extra" \
        >"$XDG_CONFIG_HOME/Plivok/settings.json")
}

# session_plivok BIN LOG: starts plivok and waits until it listens; its id is in $plivok, its port in $port.
session_plivok() {
    session_spawn "$2" "$1/plivok"
    plivok=$spawned
    session_wait 60 session_listens || return 1
    port=$(session_port "$plivok")
}
session_listens() { [ -n "$(session_port "$plivok")" ]; }

# session_pair BIN SCRATCH [SECONDS]: the stand-in phone, which keeps its state in SCRATCH/phone, pairs
# through the pairing link ($link), hands plivok the relay account whose token is in SCRATCH/phone-token,
# and syncs until plivok's card takes parcels. Afterwards `session_phone ARGUMENT…` runs the stand-in phone with
# the link on its input and its output in SCRATCH/logs/phone.log, for at most SECONDS (120 unless given).
session_pair() {
    local bin=$1 scratch=$2
    session_phone_limit=${3:-120}
    session_phone_bin=$bin session_phone_log=$scratch/logs/phone.log
    link=$(session_link) || return 1
    session_phone sync --state "$scratch/phone" --address "127.0.0.1:$port" --relay "$relay" \
        --token-file "$scratch/phone-token" || { echo "the phone could not sync" >&2; return 1; }
    session_phone_state=$scratch/phone
    session_wait 60 session_mailbox || { echo "the Mac gave no card that takes parcels" >&2; return 1; }
}
session_phone() {
    printf '%s\n' "$link" | timeout "$session_phone_limit" "$session_phone_bin/plivok-phone" "$@" \
        >>"$session_phone_log" 2>&1
}
session_mailbox() {
    session_phone sync --state "$session_phone_state" --address "127.0.0.1:$port" &&
        grep -q '"post"' "$session_phone_state/mac.json"
}

# session_no_secrets TOKEN LOG…: true when no log holds the phone's token, the pairing key ($link's and
# that of the key file) or a link, nor an address with a path.
session_no_secrets() {
    local token=$1 key keyStd word
    shift
    key=$(sed -n 's/.*[?&]k=\([^&]*\).*/\1/p' <<<"$link")
    keyStd=$(base64 -w 0 "$(find "$XDG_DATA_HOME/Plivok/secrets" -type f -name station | head -n 1)")
    for word in "$token" "$key" "$keyStd" "vesmarick://"; do
        ! grep -lF -- "$word" "$@" || return 1
    done
    ! grep -lE 'https://[^ /]+/[^ ]' "$@"
}
