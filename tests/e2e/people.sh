#!/usr/bin/env bash
# Two owners, Ania and Bartek, each with the real plivok on a desktop of their own (screen, window
# manager, session bus, home), and one stand-in relay. Ania copies her card's link from her people
# screen, Bartek pastes it into his, Ania accepts his request; then both list each other with the other's
# true person key (from which both compute the number they read out to each other), each sends the other
# a file from the send screen, and once Ania removes Bartek the relay takes nothing more from him for her.
#   people.sh   with PLIVOK_BIN naming the folder of the built programs
set -euo pipefail
bin=${PLIVOK_BIN:?}
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tools/demo/session.sh"
session_isolate "$0" "$@"
if [ "${PLIVOK_ISOLATED:-}" != 1 ]; then
    # Outside a network namespace the two copies would listen and advertise on the machine's own network.
    echo "skipped: this system gives no private network namespace (unshare -rn)" >&2
    exit 77
fi
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plivok-people-XXXXXX")
step='starting'
finish() {
    local code=$?
    if [ "$code" -ne 0 ]; then
        echo "people: FAILED while $step" >&2
        session_tails "$scratch"/logs/ania.log "$scratch"/logs/bartek.log "$scratch"/logs/relay.log \
            "$scratch"/logs/phone.log
    fi
    session_stop
    rm -rf "$scratch"
    exit "$code"
}
trap finish EXIT
fail() {
    echo "people: $*" >&2
    exit 1
}
mkdir -p "$scratch/logs"

step='starting the relay'
session_spawn "$scratch/logs/relay.log" "$bin/plivok-relay" --data "$scratch/relay" --make-ca "$scratch/ca" \
    --token-file "$scratch/ania.token" --token-file "$scratch/bartek.token"
session_wait 20 sh -c "[ \$(grep -c '^token-file ' '$scratch/logs/relay.log') = 2 ]" || fail "the relay did not start"
relay=$(awk '$1 == "url" {print $2}' "$scratch/logs/relay.log")
nameKey=$(awk '$1 == "name-key" {print $2}' "$scratch/logs/relay.log")
export SSL_CERT_FILE
SSL_CERT_FILE=$(awk '$1 == "ca" {print $2}' "$scratch/logs/relay.log")

declare -A display bus plivok
# desk NAME: the owner's home, bus, screen and window manager; the first run is over.
desk() {
    local name=$1 at="$scratch/$1" tool
    mkdir -p "$at/home/.config/Plivok" "$at/home/Downloads" "$at/run" "$at/stubs"
    chmod 700 "$at/run"
    for tool in claude codex; do
        printf '#!/bin/sh\nexit 1\n' >"$at/stubs/$tool"
        chmod +x "$at/stubs/$tool"
    done
    (umask 077 && printf '{"defaultServer": "%s", "nameServerKey": "%s", "powitanieGotowe": true}\n' "$relay" \
        "$nameKey" >"$at/home/.config/Plivok/settings.json")
    mkdir -p "$at/logs"
    session_bus "$at" || fail "no session bus for $name"
    bus[$name]=$DBUS_SESSION_BUS_ADDRESS
    unset DBUS_SESSION_BUS_ADDRESS
    session_spawn "$scratch/logs/$name-xvfb.log" Xvfb -displayfd 3 -nolisten tcp -screen 0 1280x800x24 3>"$at/display"
    session_wait 10 test -s "$at/display" || fail "no screen for $name"
    display[$name]=":$(head -n 1 "$at/display")"
    session_spawn "$scratch/logs/$name-openbox.log" env DISPLAY="${display[$name]}" openbox --sm-disable
    session_wait 10 sh -c "DISPLAY=${display[$name]} xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'" ||
        fail "no window manager for $name"
}
# session NAME: the environment of the owner's session, into $vars; there is no tray on the screen.
session() {
    local at="$scratch/$1"
    vars=(HOME="$at/home" XDG_CONFIG_HOME="$at/home/.config" XDG_DATA_HOME="$at/home/.local/share"
        XDG_CACHE_HOME="$at/home/.cache" XDG_STATE_HOME="$at/home/.local/state" XDG_RUNTIME_DIR="$at/run"
        XDG_DOWNLOAD_DIR="$at/home/Downloads" DISPLAY="${display[$1]}" DBUS_SESSION_BUS_ADDRESS="${bus[$1]}"
        PATH="$at/stubs:/usr/bin:/bin" LANG=pl_PL.UTF-8 QT_QPA_PLATFORM=xcb QT_QUICK_BACKEND=software)
}
# as NAME COMMAND…: runs COMMAND in the owner's session.
as() {
    session "$1"
    shift
    env -u LC_ALL "${vars[@]}" "$@"
}
peopleFile() { echo "$scratch/$1/home/.local/share/Plivok/people.json"; }
# window NAME: the geometry of the owner's open popover, into X, Y, WIDTH and HEIGHT.
window() {
    local id
    id=$(as "$1" xdotool search --onlyvisible --pid "${plivok[$1]}" 2>/dev/null | head -n 1)
    [ -n "$id" ] || return 1
    eval "$(as "$1" xdotool getwindowgeometry --shell "$id")"
}
# click NAME DX DY: a click into the popover; a negative offset counts from the right or bottom edge.
# It fails rather than ends the run, since a wait's condition may click and there the error is not seen.
click() {
    window "$1" || return 1
    local x=$2 y=$3
    ((x < 0)) && x=$((WIDTH + x))
    ((y < 0)) && y=$((HEIGHT + y))
    as "$1" xdotool mousemove $((X + x)) $((Y + y)) click 1
}
# closeMenu NAME: Escape back out of a screen and out of the menu, and wait until it is gone. The keys and
# a following second start reach the program by different roads; a second start that came first would find
# the menu still open, and the keys would then close it.
closeMenu() {
    as "$1" xdotool key Escape Escape
    menuGone() { ! window "$1"; }
    session_wait 10 menuGone "$1" || fail "the menu of $1 did not close"
}
# menu NAME: opens the menu as a second start does where there is no tray.
menu() {
    as "$1" "$bin/plivok" >>"$scratch/logs/$1.log" 2>&1 || fail "a second start for $1 failed"
    session_wait 10 window "$1" || fail "no menu opened for $1"
}
# peopleScreen NAME [shipped]: the menu, its "Więcej" and there "Ludzie…"; "shipped" when NAME has sent
# something, which the Outbox keeps listed.
peopleScreen() {
    menu "$1"
    sleep 0.5 # the menu's flight out
    click "$1" 292 27 || fail "$1 has no popover open"
    sleep 0.5
    # From the end: "Zakończ", the two switches, "W drodze…" while there are shipments, then "Ludzie…",
    # whatever the list holds above it.
    local keys=(Up Up Up Up)
    [ "${2:-}" = shipped ] && keys+=(Up)
    as "$1" xdotool key "${keys[@]}" Return
    sleep 1
}
# sendTo NAME FILE: pastes FILE into the menu and picks the one person of the send screen.
sendTo() {
    closeMenu "$1"
    menu "$1"
    printf 'file://%s\r\n' "$2" | as "$1" timeout 5 xclip -selection clipboard -t text/uri-list -i
    as "$1" xdotool key ctrl+v
    sleep 1
    click "$1" 70 169 || fail "$1 has no popover open"
}
# personKey NAME: the owner's person key, as the computer's card that the phone keeps proves it: the
# short proof begins with the key.
personKey() {
    python3 -c 'import base64, json, sys
short = json.load(open(sys.argv[1]))["who"]["s"]
key = base64.urlsafe_b64decode(short + "=" * (-len(short) % 4))[:32]
print(base64.urlsafe_b64encode(key).decode().rstrip("="))' "$scratch/$1/phone/mac.json"
}
# pinned NAME: state and pinned person key of every entry of the owner's list.
pinned() {
    python3 -c 'import json, sys
for p in json.load(open(sys.argv[1]))["list"]:
    print(p["state"], p.get("pin", {}).get("person", "-"))' "$(peopleFile "$1")" 2>/dev/null
}

for name in ania bartek; do
    step="starting plivok for $name"
    desk "$name"
    session "$name"
    session_spawn "$scratch/logs/$name.log" env -u LC_ALL "${vars[@]}" "$bin/plivok"
    plivok[$name]=$spawned
    listens() { [ -n "$(session_port "${plivok[$name]}")" ]; }
    session_wait 60 listens || fail "plivok did not listen for $name"
    port=$(session_port "${plivok[$name]}")
    key=$(find "$scratch/$name/home/.local/share/Plivok/secrets" -type f -name station | head -n 1)
    [ -n "$key" ] || fail "no pairing key was kept for $name"
    link="vesmarick://pair?k=$(base64 -w 0 "$key" | tr '+/' '-_' | tr -d '=')&n=Mac"
    step="pairing the phone of $name"
    printf '%s\n' "$link" | timeout 120 "$bin/plivok-phone" sync --state "$scratch/$name/phone" \
        --address "127.0.0.1:$port" --relay "$relay" --token-file "$scratch/$name.token" --owner "${name^}" \
        >>"$scratch/logs/phone.log" 2>&1 || fail "the phone of $name could not sync"
done

step='copying the link of Ania'
peopleScreen ania
copied() {
    click ania 96 295
    invite=$(as ania timeout 5 xclip -selection clipboard -o 2>/dev/null) && [[ $invite == vesmarick://card\?* ]]
}
session_wait 30 copied || fail "Ania's people screen gave no card link"

step='pasting it on the people screen of Bartek'
peopleScreen bartek
printf '%s' "$invite" | as bartek timeout 5 xclip -selection clipboard -i
as bartek xdotool key ctrl+v
asking() { pinned ania | grep -q "^asking $(personKey bartek)$"; }
session_wait 30 asking || fail "Bartek's request did not reach Ania"
pinned bartek | grep -q "^waiting $(personKey ania)$" || fail "Bartek does not wait for Ania"

step='accepting the request'
sleep 1 # the request row's entrance
click ania -53 -40 || fail "ania has no popover open"
contacts() {
    [ "$(pinned ania)" = "added $(personKey bartek)" ] && [ "$(pinned bartek)" = "added $(personKey ania)" ]
}
session_wait 30 contacts || fail "they did not become each other's contacts"

step='sending each other a file'
echo "dla Bartka od Ani" >"$scratch/dla-bartka.txt"
echo "dla Ani od Bartka" >"$scratch/dla-ani.txt"
sendTo ania "$scratch/dla-bartka.txt"
sendTo bartek "$scratch/dla-ani.txt"
landed() { cmp -s "$scratch/$2" "$scratch/$1/home/Downloads/$2"; }
session_wait 60 landed bartek dla-bartka.txt || fail "Ania's file did not reach Bartek"
session_wait 60 landed ania dla-ani.txt || fail "Bartek's file did not reach Ania"

step='removing Bartek'
closeMenu ania
peopleScreen ania shipped
removeTwice() {
    window ania || return 1
    as ania xdotool mousemove $((X + WIDTH - 45)) $((Y + HEIGHT - 38))
    sleep 0.3
    as ania xdotool click 1
    sleep 0.3
    as ania xdotool click 1
}
removeTwice || fail "Ania's people screen is not open"
gone() { [ -z "$(pinned ania)" ]; }
session_wait 20 gone || fail "Bartek is still in Ania's list"

step='sending after the removal'
echo "jeszcze raz" >"$scratch/po-usunieciu.txt"
sendTo bartek "$scratch/po-usunieciu.txt"
refused() { grep -q 'wysyłka nie wyszła' "$scratch/logs/bartek.log"; }
session_wait 60 refused || fail "Bartek's parcel was not refused"
[ ! -e "$scratch/ania/home/Downloads/po-usunieciu.txt" ] || fail "a parcel of a removed person landed"
echo "Ania and Bartek became contacts from a pasted link, traded files, and the removal holds"
