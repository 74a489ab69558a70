#!/usr/bin/env bash
# Against the program people use today on the local network, KDE Connect:
#   - 1 GiB thrown by the stand-in phone over the local link into Downloads, against KDE Connect sharing
#     the same file between two of its daemons, each with its own home and session bus. Each sender is
#     in a network namespace of its own, joined to the receiver's by a veth pair that this script makes
#     and removes; one warm-up, then three rounds alternating A B; medians.
#   - plivok's private memory (and, shown beside it, its resident and proportional memory) after 20 s idle
#     with its menu opened once, against KDE Connect's daemon and its tray indicator under the same virtual
#     screen, idle as long.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/demo/session.sh"
session_isolated "$0" "$@"
source "$root/bench/common.sh"
status=0
runs=()
kdeconnectd=/usr/lib/x86_64-linux-gnu/libexec/kdeconnectd
cleanup() {
    local code=$?
    [ "$code" -ne 0 ] && session_tails "$scratch"/logs/plivok.log "$scratch"/logs/phone.log \
        "$scratch"/kde/*/daemon.log
    session_stop
    ip link del peer0 2>/dev/null || true
    rm -rf "$scratch" "${runs[@]}"
}
trap cleanup EXIT
session_start "$scratch"
downloads="$HOME/Downloads"
mkdir -p "$downloads" "$scratch/kde"
mkdir -p "$XDG_CONFIG_HOME/Plivok"
echo '{"powitanieGotowe": true}' >"$XDG_CONFIG_HOME/Plivok/settings.json"

# The senders' namespace, held open by a process that only waits, and the veth pair into it. Each end
# has a default route, so that a discovery broadcast leaves by it and reaches the other end.
session_spawn "$scratch/logs/holder.log" unshare --net sleep infinity
holder=$spawned
apart() { [ "$(readlink "/proc/$holder/ns/net")" != "$(readlink "/proc/$$/ns/net")" ]; }
session_wait 10 apart ||
    { echo "no namespace for the senders" >&2; exit 1; }
there=(nsenter --net="/proc/$holder/ns/net")
ip link add peer0 type veth peer name peer1 netns "$holder"
ip addr add 10.78.0.1/24 dev peer0
ip link set peer0 up
ip route add default dev peer0
"${there[@]}" ip link set lo up
"${there[@]}" ip addr add 10.78.0.2/24 dev peer1
"${there[@]}" ip link set peer1 up
"${there[@]}" ip route add default dev peer1

# kde NAME PLATFORM [WHERE…]: a KDE Connect daemon with a home and a session bus of its own under
# $scratch/kde/NAME, on the Qt platform given (offscreen, or xcb on this screen), started through WHERE
# (a command that enters a namespace, or nothing); its process id is in ${kdePid[NAME]}.
declare -A kdePid
kde() {
    local name=$1 platform=$2 dir="$scratch/kde/$1" ours=$DBUS_SESSION_BUS_ADDRESS run
    shift 2
    # Its runtime folder holds the sockets of its workers, whose paths must stay short.
    run=$(mktemp -d "${TMPDIR:-/tmp}/plivok-kde-XXXXXX")
    runs+=("$run")
    mkdir -p "$dir/home/Downloads" "$dir/logs"
    ln -s "$run" "$dir/run"
    session_bus "$dir"
    printf '%s\n' "HOME=$dir/home" "XDG_CONFIG_HOME=$dir/home/.config" "XDG_DATA_HOME=$dir/home/.local/share" \
        "XDG_CACHE_HOME=$dir/home/.cache" "XDG_RUNTIME_DIR=$run" "XDG_DOWNLOAD_DIR=$dir/home/Downloads" \
        "DBUS_SESSION_BUS_ADDRESS=$DBUS_SESSION_BUS_ADDRESS" "QT_QPA_PLATFORM=$platform" \
        'QT_LOGGING_RULES=kdeconnect.plugin.share.debug=true' >"$dir/env"
    export DBUS_SESSION_BUS_ADDRESS=$ours
    local settings
    mapfile -t settings <"$dir/env"
    session_spawn "$dir/daemon.log" env "${settings[@]}" "$@" "$kdeconnectd"
    kdePid[$name]=$spawned
}
# inKde NAME COMMAND…: runs the command in the environment of the daemon NAME.
inKde() {
    local settings
    mapfile -t settings <"$scratch/kde/$1/env"
    shift
    env "${settings[@]}" "$@"
}
# bus NAME ARGUMENT…: gdbus on that daemon's bus, to the daemon.
bus() {
    local name=$1
    shift
    inKde "$name" gdbus call --session --dest org.kde.kdeconnect "$@"
}
# seen NAME: the id of the one device that the daemon NAME has found, if any.
seen() {
    bus "$1" --object-path /modules/kdeconnect --method org.kde.kdeconnect.daemon.devices false false 2>/dev/null |
        sed -n "s/^(\['\([^']*\)'.*/\1/p"
}
found() { [ -n "$(seen "$1")" ]; }
# device NAME ID METHOD: calls a method of the device ID as the daemon NAME sees it.
device() { bus "$1" --object-path "/modules/kdeconnect/devices/$2" --method "org.kde.kdeconnect.device.$3"; }
# pair A B: A asks to pair with B, and B accepts once it has the request.
pair() {
    local a=$1 b=$2 ofB ofA
    session_wait 60 found "$a" && session_wait 60 found "$b" || { echo "the KDE Connect daemons did not find each other" >&2; return 1; }
    ofB=$(seen "$a") ofA=$(seen "$b")
    device "$a" "$ofB" requestPair >/dev/null
    asked() { [ "$(device "$b" "$ofA" hasPairingRequests)" = "(true,)" ]; }
    session_wait 30 asked || { echo "no pairing request reached KDE Connect" >&2; return 1; }
    device "$b" "$ofA" acceptPairing >/dev/null
    trusted() { [ "$(device "$a" "$ofB" isTrusted)" = "(true,)" ]; }
    session_wait 30 trusted || { echo "KDE Connect did not pair" >&2; return 1; }
}

now() { date +%s%N; }
size=1073741824
bigEnough() { [ "$(stat -c %s "$1" 2>/dev/null)" = "$size" ]; }

if wants throw-vs-peer; then
    session_spawn "$scratch/logs/plivok.log" "$bin/plivok"
    plivok=$spawned
    session_wait 60 session_listens || { echo "plivok did not listen" >&2; exit 1; }
    port=$(session_port "$plivok")
    link=$(session_link)
    kde receiver offscreen
    kde sender offscreen "${there[@]}"
    pair sender receiver || exit 1
    toReceiver=$(seen sender)
    finished() { grep -c 'File transfer finished' "$scratch/kde/receiver/daemon.log" || true; }
    failed() { grep -c 'File transfer failed' "$scratch/kde/receiver/daemon.log" || true; }
    head -c "$size" /dev/urandom >"$scratch/gib"

    # throw: the phone, in the senders' namespace, throws the file to plivok; prints the milliseconds until
    # the phone has every acknowledgement and the file is whole in Downloads.
    throw() {
        rm -rf "$downloads" && mkdir -p "$downloads"
        sync
        local began taken
        began=$(now)
        printf '%s\n' "$link" | "${there[@]}" timeout 600 "$bin/plivok-phone" --address "10.78.0.1:$port" "$scratch/gib" \
            >/dev/null 2>"$scratch/logs/phone.log" || { echo "the phone could not throw" >&2; return 1; }
        session_wait 600 bigEnough "$downloads/gib" || { echo "the throw did not land" >&2; return 1; }
        taken=$((($(now) - began) / 1000000))
        cmp -s "$scratch/gib" "$downloads/gib" || { echo "the thrown file in Downloads differs" >&2; return 1; }
        echo "$taken"
    }
    # share: the sending daemon shares the file with the receiving one; prints the milliseconds until it
    # is whole in that one's Downloads. A share sent before the receiver has logged the end of the last
    # one can be lost, so it waits for that line before it returns.
    share() {
        local into="$scratch/kde/receiver/home/Downloads" began had lost taken
        rm -rf "$into" && mkdir -p "$into"
        sync
        had=$(finished) lost=$(failed)
        began=$(now)
        inKde sender "${there[@]}" kdeconnect-cli -d "$toReceiver" --share "$scratch/gib" \
            >>"$scratch/kde/sender/logs/cli.log" 2>&1 || { echo "KDE Connect did not share" >&2; return 1; }
        landed() { bigEnough "$into/gib" || [ "$(failed)" -gt "$lost" ]; }
        session_wait 600 landed && bigEnough "$into/gib" || { echo "KDE Connect's file did not land" >&2; return 1; }
        taken=$((($(now) - began) / 1000000))
        ended() { [ "$(finished)" -gt "$had" ]; }
        session_wait 300 ended || { echo "KDE Connect never finished its transfer" >&2; return 1; }
        cmp -s "$scratch/gib" "$into/gib" || { echo "KDE Connect's file differs" >&2; return 1; }
        echo "$taken"
    }

    ours=() theirs=()
    # Round 0 only warms the caches; it is not counted.
    for round in 0 1 2 3; do
        took=$(throw) || { status=1; break; }
        [ "$round" -gt 0 ] && ours+=("$took")
        took=$(share) || { status=1; break; }
        [ "$round" -gt 0 ] && theirs+=("$took")
    done
    rm -rf "$scratch/gib" "${downloads:?}"/* "$scratch/kde/receiver/home/Downloads"/*
    [ "$status" -eq 0 ] || exit 1
    echo "thrown ms ${ours[*]}; KDE Connect ms ${theirs[*]}"
    figure throw-vs-peer "$(speed 1024 "$(median "${ours[@]}")" 1000)" "$(speed 1024 "$(median "${theirs[@]}")" 1000)" ||
        status=1
    for name in sender receiver; do
        kill "${kdePid[$name]}"
        wait "${kdePid[$name]}" 2>/dev/null || true
        session_forget "${kdePid[$name]}"
    done
    kill "$plivok"
    wait "$plivok" 2>/dev/null || true
    session_forget "$plivok"
fi

if wants idle-vs-peer; then
    # memory PID…: the resident, the proportional and the private memory of the processes together, in
    # kB, and the clean pages that only they map. Private memory is what they have written themselves
    # (the heap, stacks, relocated data): no other process shares it and no neighbour can lower it. A
    # library's clean page counts as private too while no other process happens to map it, so that
    # part comes and goes with the programs running beside them and is shown apart.
    memory() {
        local pid rss=0 pss=0 own=0 clean=0 r p o c
        for pid in "$@"; do
            r=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status")
            read -r p o c < <(awk '/^Pss:/ {p = $2} /^Private_Dirty:/ {o = $2} /^Private_Clean:/ {c = $2}
                END {print p, o, c}' "/proc/$pid/smaps_rollup")
            rss=$((rss + r)) pss=$((pss + p)) own=$((own + o)) clean=$((clean + c))
        done
        echo "$rss $pss $own $clean"
    }
    session_spawn "$scratch/logs/plivok.log" "$bin/plivok"
    plivok=$spawned
    session_wait 60 session_listens || { echo "plivok did not listen" >&2; exit 1; }
    # KDE Connect on the same screen, with its tray indicator beside plivok's icon.
    kde desktop xcb
    mapfile -t settings <"$scratch/kde/desktop/env"
    session_spawn "$scratch/kde/desktop/indicator.log" env "${settings[@]}" kdeconnect-indicator
    indicator=$spawned
    docked() { xdotool search --pid "$indicator" >/dev/null 2>&1; }
    session_wait 30 docked || { echo "KDE Connect's indicator showed nothing" >&2; exit 1; }
    sleep 1
    openMenuOnce "$plivok" || status=1
    sleep 20
    read -r ourRss ourPss ourOwn ourClean < <(memory "$plivok")
    read -r theirRss theirPss theirOwn theirClean < <(memory "${kdePid[desktop]}" "$indicator")
    echo "idle kB: plivok resident $ourRss, proportional $ourPss, private $ourOwn (and clean pages no one" \
        "else maps $ourClean); KDE Connect resident $theirRss, proportional $theirPss, private $theirOwn" \
        "(and $theirClean)"
    # The goal is the private pair, which no neighbour can move; the other two are shown beside it.
    figure idle-vs-peer "$((ourOwn / 1024))" "$((theirOwn / 1024))" || status=1
fi
exit $status
