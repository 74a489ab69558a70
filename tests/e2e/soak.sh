#!/usr/bin/env bash
# The real plivok under long use: the stand-in phone throws thousands of small files and texts over the
# local link in batches, sends some parcels through the stand-in relay, and the menu is opened from the
# tray and closed again between batches. The program's resident memory, threads and open descriptors are
# sampled after every batch; they must level off, so the highest figure of the last third of the samples
# may lie only a small margin above the highest of the middle third (start-up growth is not counted).
# Every acknowledged file must be in Downloads whole at the end, and no log may hold a key, token or link.
#   soak.sh [ITEMS] [OPENINGS]   with PLIVOK_BIN naming the folder of the built programs;
#                                10000 items and 200 openings unless given
set -euo pipefail
bin=${PLIVOK_BIN:?}
items=${1:-10000}
openings=${2:-200}
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/demo/session.sh"
session_isolated "$0" "$@"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plivok-soak-XXXXXX")
plivok=''
finish() {
    local code=$?
    if [ "$code" -ne 0 ]; then
        session_tails "$scratch"/logs/plivok.log "$scratch"/logs/phone.log "$scratch"/logs/relay.log
        [ -s "$scratch/samples" ] && { echo "--- samples (batch rss_kB threads fds)" >&2; cat "$scratch/samples" >&2; }
    fi
    session_stop
    rm -rf "$scratch"
    exit "$code"
}
trap finish EXIT
fail() {
    echo "soak: $*" >&2
    exit 1
}

# A screen and window manager, and a StatusNotifier watcher on the private bus for the icon to register
# with, but no panel: the menu is opened as a panel would, through the item's Activate call.
session_home "$scratch"
session_bus "$scratch"
session_screen "$scratch" || fail "no screen"
session_spawn "$scratch/logs/watcher.log" "$bin/desktop_sni_watcher"
session_wait 10 grep -q ready "$scratch/logs/watcher.log" || fail "the StatusNotifier watcher did not start"

# Freed memory is held back by the address sanitizer for a while; a small hold lets the figures settle
# within the run rather than after it. The sanitizer also keeps the stack of every allocation, and through
# libraries without frame pointers nearly each one differs: two frames keep that store from growing all run.
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}quarantine_size_mb=16:malloc_context_size=2"
downloads="$HOME/Downloads"
mkdir -p "$downloads" "$scratch/sent"
session_relay "$bin" "$scratch" '"powitanieGotowe": true' || fail "no relay"

session_plivok "$bin" "$scratch/logs/plivok.log" || fail "plivok did not listen"
session_pair "$bin" "$scratch" 300 || fail "the phone did not pair"

# The first item the watcher lists, as "service" or "service/path".
item() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
        sed -n "s/^(<\['\([^']*\)'.*/\1/p"
}
registered() { [ -n "$(item)" ]; }
session_wait 30 registered || fail "the icon never registered with the watcher"
service=$(item)
path=/StatusNotifierItem
[ "${service#*/}" = "$service" ] || path="/${service#*/}"
service=${service%%/*}
click() {
    gdbus call --session --dest "$service" --object-path "$path" \
        --method org.kde.StatusNotifierItem.Activate 1200 10 >/dev/null
}
windows() { { xdotool search --onlyvisible --pid "$plivok" 2>/dev/null || true; } | wc -l; }
resting=$(windows)
shown() { (($(windows) > resting)); }
hidden() { (($(windows) <= resting)); }
# toggleMenu: one opening of the menu from the icon and one closing, each seen on the screen.
toggleMenu() {
    click
    session_wait 20 shown || fail "the menu did not open from the icon"
    click
    session_wait 20 hidden || fail "the menu did not close from the icon"
}

sample() {
    local rss threads fds
    rss=$(awk '$1 == "VmRSS:" {print $2}' "/proc/$plivok/status")
    threads=$(awk '$1 == "Threads:" {print $2}' "/proc/$plivok/status")
    fds=$(find "/proc/$plivok/fd" -mindepth 1 -maxdepth 1 | wc -l)
    echo "$1 $rss $threads $fds" >>"$scratch/samples"
}

perBatch=50
batches=$(((items + perBatch - 1) / perBatch))
every=$((openings > 0 ? (batches + openings - 1) / openings : batches + 1))
opened=0 sentItems=0 parcels=()
for ((b = 1; b <= batches; b++)); do
    files=() texts=()
    for ((i = 1; i <= perBatch / 2 && sentItems < items; i++)); do
        head -c $((RANDOM % 4096 + 1)) /dev/urandom >"$scratch/sent/b$b-$i.bin"
        files+=("$scratch/sent/b$b-$i.bin")
        sentItems=$((sentItems + 1))
        if ((sentItems < items)); then
            texts+=(--text "tekst $b.$i")
            sentItems=$((sentItems + 1))
        fi
    done
    session_phone --address "127.0.0.1:$port" "${files[@]}" "${texts[@]}" || fail "batch $b was not acknowledged"
    if ((b % 20 == 0)); then
        head -c $((RANDOM % 4096 + 1)) /dev/urandom >"$scratch/sent/p$b.bin"
        "$bin/plivok-phone" parcel --state "$scratch/phone" "$scratch/sent/p$b.bin" >>"$scratch/logs/phone.log" 2>&1 ||
            fail "parcel $b was not taken by the relay"
        parcels+=("p$b.bin")
    fi
    if ((b % every == 0 && opened < openings)); then
        toggleMenu
        opened=$((opened + 1))
    fi
    kill -0 "$plivok" 2>/dev/null || fail "plivok ended during batch $b"
    sample "$b"
    ((b % 20 == 0)) && echo "batch $b of $batches: $sentItems items, $opened openings, $(tail -n 1 "$scratch/samples")"
done
while ((opened < openings)); do
    toggleMenu
    opened=$((opened + 1))
done
sample "$((batches + 1))"

arrived() {
    local name
    for name in "${parcels[@]}"; do [ -e "$downloads/$name" ] || return 1; done
}
session_wait 120 arrived || fail "not every parcel landed"
for file in "$scratch"/sent/*; do
    cmp -s "$file" "$downloads/${file##*/}" || fail "${file##*/} was acknowledged but is not in Downloads whole"
done

# The level: the last third against the middle third, each by its highest figure.
python3 - "$scratch/samples" <<'LEVEL' || fail "a figure kept growing"
import os, sys
rows = [list(map(int, line.split()[1:])) for line in open(sys.argv[1])]
third = len(rows) // 3
middle, last = rows[third:2 * third], rows[2 * third:]
names = ("resident memory (kB)", "threads", "open descriptors")
# Room for what a long run may still settle into: a tenth more memory and 8 MB, two threads, four
# descriptors; and Qt's painting pool, which grows to one thread a core (each with its own descriptor) and
# may reach that late in the run.
cores = os.cpu_count() or 1
margins = (lambda m: m // 10 + 8192, lambda m: 2 + cores, lambda m: 4 + cores)
grew = False
for column, (name, margin) in enumerate(zip(names, margins)):
    before = max(row[column] for row in middle)
    after = max(row[column] for row in last)
    first = rows[0][column]
    print(f"{name}: first {first}, middle third at most {before}, last third at most {after}")
    if after > before + margin(before):
        print(f"soak: {name} grew from {before} to {after}", file=sys.stderr)
        grew = True
sys.exit(1 if grew else 0)
LEVEL

mapfile -t logs < <(find "$scratch/logs" -type f)
session_no_secrets "$(cat "$scratch/phone-token")" "${logs[@]}" || fail "a log holds a secret, a link or a path"
echo "$sentItems items in $batches batches, ${#parcels[@]} parcels and $opened openings of the menu came through"
