#!/usr/bin/env bash
# The application itself, the real plivok on a virtual screen with a tray, in a home of its own where the
# first run is over and a phone is paired:
#   - from start to listening, against the start of an empty Qt Quick window (medians of interleaved runs);
#   - idle after the menu was opened and closed: resident memory and CPU over 20 s;
#   - 1 GiB thrown by the stand-in phone into Downloads, against the bare OpenSSL loop on loopback;
#   - 10,000 files of 4 KiB against 1,000, and how late the running copy answers a second start meanwhile.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/demo/session.sh"
session_isolate "$0" "$@"
source "$root/bench/common.sh"
status=0
plivok='' server=''
cleanup() {
    local code=$?
    [ "$code" -ne 0 ] && session_tails "$scratch/logs/plivok.log"
    [ -n "$server" ] && { kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; }
    session_stop
    rm -rf "$scratch"
}
trap cleanup EXIT
session_start "$scratch"
mkdir -p "$XDG_CONFIG_HOME/Plivok" "$HOME/Downloads"
echo '{"powitanieGotowe": true}' >"$XDG_CONFIG_HOME/Plivok/settings.json"

now() { date +%s%N; }
listening() { session_port "$plivok"; }
listens() { [ -n "$(listening)" ]; }

# start: plivok from nothing to a listening socket; the milliseconds it took are in $startMs.
start() {
    local began
    began=$(now)
    session_spawn "$scratch/logs/plivok.log" "$bin/plivok"
    plivok=$spawned
    while ! listens; do
        kill -0 "$plivok" 2>/dev/null || { echo "plivok ended while starting" >&2; return 1; }
        [ $(($(now) - began)) -lt 20000000000 ] || { echo "plivok did not listen within 20 s" >&2; return 1; }
    done
    startMs=$((($(now) - began) / 1000000))
}
stop() {
    kill "$plivok"
    wait "$plivok" 2>/dev/null || true
    session_forget "$plivok"
    plivok=''
}

# The first start makes the keys; it is not counted.
start
stop
if wants start; then
    ours=() theirs=()
    for round in 1 2 3 4 5; do
        start
        ours+=("$startMs")
        stop
        began=$(now)
        "$bin/plivok-bench-window"
        theirs+=($((($(now) - began) / 1000000)))
    done
    echo "start to listening, ms: ${ours[*]}; empty Qt Quick window, ms: ${theirs[*]}"
    figure start "$(median "${ours[@]}")" "$(median "${theirs[@]}")" || status=1
fi

start
sleep 1
# idle: resident memory and CPU after the menu was opened from the icon and closed again.
if wants idle-memory idle-cpu; then
    openMenuOnce "$plivok" || status=1
    sleep 3
    cpu() { cat /proc/"$plivok"/task/*/schedstat | awk '{sum += $1} END {printf "%d", sum}'; }
    before=$(cpu)
    began=$(now)
    sleep 20
    used=$(($(cpu) - before))
    took=$(($(now) - began))
    resident=$(awk '/^VmRSS:/ {print $2}' "/proc/$plivok/status")
    percent=$(echo "scale=4; 100 * $used / $took" | bc)
    echo "idle: resident ${resident} kB, CPU ${percent} % of a core over 20 s"
    figure idle-memory "$((resident / 1024))" 80 || status=1
    figure idle-cpu "$percent" 0.1 || status=1
fi

# The phone is paired as the first phone is: with the key the running copy keeps for it.
link=$(session_link)
port=$(listening)
# throw FILE…: the stand-in phone throws the files in one session; prints the milliseconds until it is done.
throw() {
    local began
    began=$(now)
    printf '%s\n' "$link" | timeout 600 "$bin/plivok-phone" --address "127.0.0.1:$port" "$@" >/dev/null \
        2>"$scratch/phone.err" || { tail -c 400 "$scratch/phone.err" >&2; return 1; }
    echo $((($(now) - began) / 1000000))
}
clearDownloads() {
    rm -rf "$HOME/Downloads"
    mkdir -p "$HOME/Downloads"
    sync
}

if wants downloads-1gib; then
    head -c 1073741824 /dev/urandom >"$scratch/gib"
    head -c 32 /dev/urandom >"$scratch/tls.key"
    ours=() theirs=()
    # Round 0 only warms the caches; it is not counted.
    for round in 0 1 2 3; do
        clearDownloads
        took=$(throw "$scratch/gib")
        cmp -s "$scratch/gib" "$HOME/Downloads/gib" || { echo "the file in Downloads differs" >&2; status=1; }
        [ "$round" -gt 0 ] && ours+=("$took")
        rm -rf "$scratch/out"
        sync
        timeout 300 "$bin/plivok-bench-tls" server "$scratch/tls.key" "$scratch/out" >"$scratch/bare.port" &
        server=$!
        at=$(port "$scratch/bare.port")
        began=$(now)
        timeout 300 "$bin/plivok-bench-tls" client "$at" "$scratch/tls.key" "$scratch/gib" >/dev/null
        [ "$round" -gt 0 ] && theirs+=($((($(now) - began) / 1000000)))
        wait "$server" || status=1
        server=''
        rm -f "$scratch/bare.port"
    done
    rm -rf "$scratch/gib" "$scratch/out"
    clearDownloads
    echo "1 GiB into Downloads, ms: ${ours[*]}; bare TLS loop, ms: ${theirs[*]}"
    figure downloads-1gib "$(speed 1024 "$(median "${ours[@]}")" 1000)" "$(speed 1024 "$(median "${theirs[@]}")" 1000)" ||
        status=1
fi

# Many small files, timed until the last has landed. Meanwhile a second start hands over to the running
# copy again and again: how long each takes shows how late the running copy's main thread answers.
if wants files-10k second-start; then
    mkdir -p "$scratch/small"
    for i in $(seq -w 1 10000); do head -c 4096 /dev/urandom >"$scratch/small/f$i"; done
    # handOver: the milliseconds a second start took to hand over and leave; a start that was not answered
    # counts as the five seconds it waits.
    handOver() {
        local began
        began=$(now)
        if timeout 30 "$bin/plivok" >/dev/null 2>&1; then
            echo $((($(now) - began) / 1000000))
        else
            echo 5000
        fi
    }
    count() { find "$HOME/Downloads" -maxdepth 1 -type f | wc -l; }
    # many N: throws the first N small files and prints the milliseconds until all have landed.
    many() {
        local began
        began=$(now)
        (cd "$scratch/small" && printf '%s\n' "$link" |
            timeout 600 "$bin/plivok-phone" --address "127.0.0.1:$port" $(ls | head -n "$1") >/dev/null 2>"$scratch/phone.err") ||
            { tail -c 400 "$scratch/phone.err" >&2; return 1; }
        while [ "$(count)" -lt "$1" ]; do
            [ $(($(now) - began)) -lt 600000000000 ] || { echo "not every one of $1 files landed" >&2; return 1; }
            sleep 0.05
        done
        echo $((($(now) - began) / 1000000))
    }
    idle=()
    for i in 1 2 3 4 5; do idle+=("$(handOver)"); done
    thousand=$(many 1000) || status=1
    clearDownloads
    many 10000 >"$scratch/many.ms" &
    thrower=$!
    busy=()
    while kill -0 "$thrower" 2>/dev/null; do
        busy+=("$(handOver)")
        sleep 0.2
    done
    wait "$thrower" || status=1
    tenThousand=$(cat "$scratch/many.ms")
    worst=$(printf '%s\n' "${busy[@]}" | sort -n | tail -n 1)
    echo "1,000 files: ${thousand} ms; 10,000 files: ${tenThousand} ms"
    echo "a second start answered, ms: idle ${idle[*]}; while receiving ${busy[*]}"
    figure files-10k "$tenThousand" "$thousand" || status=1
    figure second-start "$worst" "$(median "${idle[@]}")" || status=1
fi
stop
exit $status
