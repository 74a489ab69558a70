#!/usr/bin/env bash
# Plivok killed with SIGKILL at random moments while the stand-in phone throws over the local link and
# while parcels wait on the stand-in relay, then started again, some rounds over. Afterwards every item
# the phone saw acknowledged is in Downloads whole, every parcel has landed exactly once, Downloads holds
# nothing that was not sent whole, and every state file still reads.
#   sigkill.sh [ROUNDS]   with PLIVOK_BIN naming the folder of the built programs; up to 8 rounds, so that
#                         the inbox, which keeps the newest 60 items, still holds every text
set -euo pipefail
bin=${PLIVOK_BIN:?}
rounds=${1:-8}
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/demo/session.sh"
session_isolated "$0" "$@"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plivok-sigkill-XXXXXX")
plivok=''
finish() {
    local code=$?
    if [ "$code" -ne 0 ]; then
        session_tails "$scratch"/logs/plivok.log "$scratch"/logs/phone.log "$scratch"/logs/relay.log
    fi
    session_stop
    rm -rf "$scratch"
    exit "$code"
}
trap finish EXIT
fail() {
    echo "sigkill: $*" >&2
    exit 1
}

session_home "$scratch"
session_bus "$scratch"
export QT_QPA_PLATFORM=offscreen
downloads="$HOME/Downloads"
mkdir -p "$downloads" "$scratch/sent"

# The first run is over, so plivok listens as soon as it starts.
session_relay "$bin" "$scratch" '"powitanieGotowe": true' || fail "no relay"

start() { session_plivok "$bin" "$scratch/logs/plivok.log" || fail "plivok did not listen after a start"; }
killNow() {
    kill -KILL "$plivok"
    wait "$plivok" 2>/dev/null || true
    session_forget "$plivok"
    plivok=''
}

start
# The phone hands the Mac its relay account, and then has the Mac's card with its mailbox.
session_pair "$bin" "$scratch" || fail "the phone did not pair"

# sendable NAME SIZE: a file of random bytes to send, kept to compare with what lands.
sendable() { head -c "$2" /dev/urandom >"$scratch/sent/$1"; }
now() { date +%s%N; }
# batch ROUND: the files one throw carries; in $batch.
batch() {
    batch=()
    local i
    for i in 1 2 3 4; do
        sendable "r$1-$i.bin" $((RANDOM * 256 + 1))
        batch+=("$scratch/sent/r$1-$i.bin")
    done
}

# How long a whole throw takes here, so that the kills fall before, during and just after one.
batch 0
began=$(now)
session_phone --address "127.0.0.1:$port" "${batch[@]}" || fail "the phone could not throw"
span=$((($(now) - began) / 1000000))
echo "a whole throw takes $span ms here"
acknowledged=("${batch[@]##*/}") parcels=() texts=()

for ((round = 1; round <= rounds; round++)); do
    [ -n "$plivok" ] || start
    batch "$round"
    sendable "p$round-a.bin" $((RANDOM * 64 + 1))
    sendable "p$round-b.bin" $((RANDOM * 64 + 1))
    text="tekst z rundy $round"
    (session_phone --address "127.0.0.1:$port" "${batch[@]}" --text "$text") &
    thrower=$!
    "$bin/plivok-phone" parcel --state "$scratch/phone" "$scratch/sent/p$round-a.bin" "$scratch/sent/p$round-b.bin" \
        >>"$scratch/logs/phone.log" 2>&1 &
    sender=$!
    sleep "$(awk -v r=$RANDOM -v span="$span" 'BEGIN {printf "%.3f", (0.2 + r / 32767 * 1.8) * span / 1000}')"
    killNow
    if wait "$thrower"; then
        acknowledged+=("${batch[@]##*/}")
        texts+=("$text")
    fi
    wait "$sender" && parcels+=("p$round-a.bin" "p$round-b.bin")
    # Started again, it is killed once more while it takes the parcels that wait for it.
    start
    sleep "$(awk -v r=$RANDOM 'BEGIN {printf "%.3f", r / 32767 * 1.5}')"
    killNow
    echo "round $round: ${#acknowledged[@]} thrown files acknowledged, ${#parcels[@]} parcel files sent so far"
done

# Once it runs again, everything that waits on the relay comes in.
start
arrived() {
    local name
    for name in "${parcels[@]}"; do [ -e "$downloads/$name" ] || return 1; done
}
session_wait 90 arrived || fail "not every parcel landed"
sleep 2 # a parcel offered twice would land now

for name in "${acknowledged[@]}" "${parcels[@]}"; do
    cmp -s "$scratch/sent/$name" "$downloads/$name" || fail "$name was acknowledged but is not in Downloads whole"
done
for file in "$downloads"/* "$downloads"/.[!.]*; do
    [ -e "$file" ] || continue
    name=${file##*/}
    [ -f "$scratch/sent/$name" ] || fail "Downloads holds $name, which was never sent"
    cmp -s "$scratch/sent/$name" "$file" || fail "Downloads holds a partial $name"
done
state=$(find "$XDG_CONFIG_HOME/Plivok" "$XDG_DATA_HOME/Plivok" -type f -name '*.json')
for file in $state; do
    python3 -c 'import json, sys; json.load(open(sys.argv[1]))' "$file" || fail "${file#"$HOME"/} does not read"
done
aside=$(find "$XDG_CONFIG_HOME/Plivok" "$XDG_DATA_HOME/Plivok" -name '*.broken-*' -o -name '*.unreadable-*')
[ -z "$aside" ] || fail "a state file had to be put aside: $aside"
! grep -q 'unreadable-' "$XDG_CONFIG_HOME/Plivok/settings.json" || fail "a settings entry had to be put aside"
inbox=$(find "$XDG_DATA_HOME/Plivok" -name inbox.json | head -n 1)
for text in "${texts[@]}"; do
    grep -qF "$text" "$inbox" || fail "the acknowledged text \"$text\" is not in the inbox"
done
echo "${#acknowledged[@]} thrown files, ${#texts[@]} texts and ${#parcels[@]} parcel files came through $rounds kills"
