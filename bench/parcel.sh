#!/usr/bin/env bash
# The whole relay road: 1 GiB sent by the stand-in phone through the stand-in relay into Downloads, timed
# from the phone's start until the file is whole in Downloads and the relay holds its receipt. The road
# stores the parcel on the relay before the computer fetches it, so its yardstick is the least such a road
# can take: curl uploading the same file to the same relay, then downloading it again. It is also set
# against the program people use today, magic-wormhole, which streams each byte through its own transit
# relay as it is sent (both ends without a listening socket, so the bytes go through the relay as a
# parcel's do). All on loopback in a network namespace of its own. One warm-up, then three rounds
# alternating the three; medians. Also the largest rise of plivok's resident memory while a parcel
# arrives.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/demo/session.sh"
session_isolate "$0" "$@"
source "$root/bench/common.sh"
status=0
cleanup() {
    local code=$?
    [ "$code" -ne 0 ] && session_tails "$scratch"/logs/plivok.log "$scratch"/logs/phone.log "$scratch"/logs/relay.log
    session_stop
    rm -rf "$scratch"
}
trap cleanup EXIT
session_start "$scratch"
downloads="$HOME/Downloads"
mkdir -p "$downloads" "$scratch/wormhole"
session_relay "$bin" "$scratch" '"powitanieGotowe": true' || exit 1
session_plivok "$bin" "$scratch/logs/plivok.log" || { echo "plivok did not listen" >&2; exit 1; }
session_pair "$bin" "$scratch" 600 || exit 1

# The yardstick's own servers: its mailbox, which introduces the two ends, and its transit relay.
mailboxPort=$((40000 + RANDOM % 10000))
transitPort=$((mailboxPort + 1))
session_spawn "$scratch/logs/mailbox.log" twist3 wormhole-mailbox --port="tcp:$mailboxPort:interface=127.0.0.1" \
    --channel-db="$scratch/wormhole/mailbox.sqlite"
session_spawn "$scratch/logs/transit.log" twist3 transitrelay --port="tcp:$transitPort:interface=127.0.0.1"
up() { ss -Hltn "sport = :$1" | grep -q .; }
session_wait 30 up "$mailboxPort" && session_wait 30 up "$transitPort" ||
    { echo "the magic-wormhole servers did not start" >&2; exit 1; }
wormhole=(wormhole --relay-url "ws://127.0.0.1:$mailboxPort/v1" --transit-helper "tcp:127.0.0.1:$transitPort")

now() { date +%s%N; }
resident() { awk '/^VmRSS:/ {print $2}' "/proc/$plivok/status"; }
high() { awk '/^VmHWM:/ {print $2}' "/proc/$plivok/status"; }
receipts() { grep -c '^receipt .* received$' "$scratch/logs/relay.log" || true; }

head -c 1073741824 /dev/urandom >"$scratch/gib"

# parcel: one parcel of the file; prints the milliseconds until it is whole in Downloads and the relay has
# its receipt, and writes the rise of plivok's resident memory meanwhile, in kB, into $scratch/rise.
parcel() {
    rm -rf "$downloads" && mkdir -p "$downloads"
    sync
    local before taken began had
    had=$(receipts)
    before=$(resident)
    echo 5 >"/proc/$plivok/clear_refs" # the peak mark starts again from what is resident now
    began=$(now)
    session_phone parcel --state "$scratch/phone" "$scratch/gib" || { echo "the parcel was not sent" >&2; return 1; }
    whole() { [ "$(stat -c %s "$downloads/gib" 2>/dev/null)" = 1073741824 ] && [ "$(receipts)" -gt "$had" ]; }
    until whole; do
        [ $(($(now) - began)) -lt 600000000000 ] || { echo "the parcel did not arrive within 600 s" >&2; return 1; }
        sleep 0.02
    done
    taken=$((($(now) - began) / 1000000))
    echo $(($(high) - before)) >"$scratch/rise"
    cmp -s "$scratch/gib" "$downloads/gib" || { echo "the parcel's file in Downloads differs" >&2; return 1; }
    echo "$taken"
}

# storeAndForward: the same file uploaded by curl into a share of its own on the same relay, then
# downloaded again; prints the milliseconds of both together.
storeAndForward() {
    rm -rf "$scratch/forward" && mkdir -p "$scratch/forward"
    local share began
    share=$(timeout 60 "$bin/plivok-bench-relay" share "$relay" "$scratch/phone-token" 1) ||
        { echo "the relay made no share for curl" >&2; return 1; }
    sync
    began=$(now)
    curlPut "$relay" "$scratch/phone-token" "$share" 0 "$scratch/gib" >/dev/null ||
        { echo "curl did not upload" >&2; return 1; }
    curlGet "$relay" "$share" 0 "$scratch/forward/gib" || { echo "curl did not download" >&2; return 1; }
    local taken=$((($(now) - began) / 1000000))
    cmp -s "$scratch/gib" "$scratch/forward/gib" || { echo "curl's download differs" >&2; return 1; }
    rm -rf "$scratch/forward" "${scratch:?}/relay/objects/$share"
    echo "$taken"
}

# throughWormhole ROUND: the same file through magic-wormhole; prints the milliseconds until both ends are done.
throughWormhole() {
    rm -rf "$scratch/wormhole/in" && mkdir -p "$scratch/wormhole/in"
    sync
    local code="$((10 + $1))-plivok-bench" began sender
    began=$(now)
    "${wormhole[@]}" send --no-listen --hide-progress --code "$code" "$scratch/gib" \
        >"$scratch/logs/wormhole-send.log" 2>&1 &
    sender=$!
    (cd "$scratch/wormhole/in" && timeout 600 "${wormhole[@]}" receive --no-listen --hide-progress \
        --accept-file "$code" >"$scratch/logs/wormhole-receive.log" 2>&1) ||
        { kill "$sender" 2>/dev/null; echo "magic-wormhole did not receive" >&2; return 1; }
    wait "$sender" || { echo "magic-wormhole did not send" >&2; return 1; }
    local taken=$((($(now) - began) / 1000000))
    cmp -s "$scratch/gib" "$scratch/wormhole/in/gib" || { echo "magic-wormhole's file differs" >&2; return 1; }
    echo "$taken"
}

ours=() forwarded=() theirs=() rises=()
# Round 0 only warms the caches; it is not counted.
for round in 0 1 2 3; do
    took=$(parcel) || { status=1; break; }
    [ "$round" -gt 0 ] && ours+=("$took") && rises+=("$(cat "$scratch/rise")")
    took=$(storeAndForward) || { status=1; break; }
    [ "$round" -gt 0 ] && forwarded+=("$took")
    took=$(throughWormhole "$round") || { status=1; break; }
    [ "$round" -gt 0 ] && theirs+=("$took")
done
rm -f "$scratch/gib"
[ "$status" -eq 0 ] || exit 1
echo "parcel ms ${ours[*]}; curl up and down ms ${forwarded[*]}; magic-wormhole ms ${theirs[*]};" \
    "plivok's rise kB ${rises[*]}"
parcel=$(speed 1024 "$(median "${ours[@]}")" 1000)
figure parcel-1gib "$parcel" "$(speed 1024 "$(median "${forwarded[@]}")" 1000)" || status=1
figure parcel-vs-wormhole "$parcel" "$(speed 1024 "$(median "${theirs[@]}")" 1000)" || status=1
most=$(printf '%s\n' "${rises[@]}" | sort -n | tail -n 1)
figure parcel-memory "$(echo "scale=1; $most / 1024" | bc)" 32 || status=1
exit $status
