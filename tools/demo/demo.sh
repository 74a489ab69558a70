#!/usr/bin/env bash
# The whole first run of Plivok as a new owner lives it, on a desktop of its own: the welcome cards, the
# phone paired from the QR code on screen, a photo and a text thrown over the local network and pasted
# by another program, and a parcel sent through the relay. Checks every step, prints what landed and
# where the screenshots are, and fails on the first thing that goes wrong.
#   tools/demo/demo.sh BIN OUT   BIN holds the built programs; OUT gets the screenshots
set -euo pipefail
bin=$(cd "${1:?the folder of the built programs}" && pwd)
out=${2:?the folder for the screenshots}
here=$(cd "$(dirname "$0")" && pwd)
source "$here/session.sh"
session_isolate "$0" "$@"

mkdir -p "$out"
out=$(cd "$out" && pwd)
rm -f "$out"/*.png
scratch=$(mktemp -d "$out/run-XXXXXX")
plivok='' step='starting'
shot=0

finish() {
    local code=$?
    if [ "$code" -ne 0 ]; then
        echo "demo FAILED while $step" >&2
        [ -n "$plivok" ] && screenshot failure 2>/dev/null || true
        session_tails "$scratch"/logs/plivok.log "$scratch"/logs/relay.log "$scratch"/logs/phone.log
    fi
    session_stop
    rm -rf "$scratch"
    exit "$code"
}
trap finish EXIT
trap 'exit 130' INT TERM

fail() {
    echo "demo: $*" >&2
    exit 1
}

# screenshot NAME: the whole screen, numbered in the order taken.
screenshot() {
    shot=$((shot + 1))
    import -window root "$out/$(printf '%02d' "$shot")-$1.png"
}

# listening: the TCP port plivok listens on, if any.
listening() { session_port "$plivok"; }

# clipboard TARGET: what another program pastes.
clipboard() {
    timeout 5 xclip -selection clipboard -t "$1" -o 2>/dev/null
}

# phone ARGUMENTS…: the stand-in phone with the pairing link on its standard input.
phone() {
    printf '%s\n' "$link" | timeout 120 "$bin/plivok-phone" "$@" >>"$scratch/logs/phone.log" 2>&1
}

# landed NAME: the file NAME in Downloads has come in whole, the same bytes as were sent from SOURCE.
landed() {
    cmp -s "$2" "$HOME/Downloads/$1"
}

step='starting the desktop'
session_start "$scratch"

step='starting the stand-in relay'
session_relay "$bin" "$scratch" || fail "no relay"

# What the phone throws: a photo, a text, and two files for the parcel.
convert -size 800x600 gradient:'#f4a259-#5b8e7d' -fill '#1c2b36' -draw 'circle 400,300 400,180' \
    "$scratch/zdjecie.jpg"
text='Cześć z telefonu — spotkanie o 18:00'
head -c 300000 /dev/urandom >"$scratch/raport.bin"
printf 'Lista zakupów\nmleko\nchleb\n' >"$scratch/lista.txt"

step='starting Plivok'
session_spawn "$scratch/logs/plivok.log" "$bin/plivok" --powitanie
plivok=$spawned
shown() { xdotool search --onlyvisible --pid "$plivok" --name Plivok >/dev/null; }
session_wait 20 shown ||
    fail "no welcome card came up"
sleep 1 # the card's flight out of the icon
screenshot welcome-home
[ -z "$(listening)" ] || fail "Plivok listens before the owner allowed it"

# keys KEY…: types on the keyboard as the owner would, once a window of Plivok has it: the welcome panel
# takes the keyboard when it comes out.
hasKeys() { xdotool search --onlyvisible --pid "$plivok" --name Plivok | grep -qx "$(xdotool getwindowfocus)"; }
keys() {
    session_wait 5 hasKeys || return 1
    xdotool key "$@"
}

step='starting at login'
keys Return || fail "the welcome panel does not have the keyboard"
autostart() { compgen -G "$XDG_CONFIG_HOME/autostart/*.desktop" >/dev/null; }
session_wait 10 autostart || fail "no autostart entry was written"
sleep 1
screenshot welcome-permissions
[ -z "$(listening)" ] || fail "Plivok listens before the owner allowed it"

step='allowing the local network'
keys Return || fail "the welcome panel does not have the keyboard"
listens() { [ -n "$(listening)" ]; }
session_wait 20 listens || fail "Plivok does not listen after it was allowed"
port=$(listening)

step='reading the QR code'
# scanned: the screen shows a pairing code, which is now in $link and in the screenshots.
scanned() {
    import -window root "$scratch/screen.png"
    link=$(zbarimg --raw -q "$scratch/screen.png" 2>/dev/null | head -n 1) || return 1
    case "$link" in vesmarick://pair\?*) ;; *) return 1 ;; esac
}
session_wait 20 scanned || fail "no pairing code could be read from the screen"
# The code can be read while its card is still coming in; the picture is of the card once it stands.
sleep 1
screenshot welcome-pair

step='pairing the phone'
phone sync --state "$scratch/phone" --address "127.0.0.1:$port" --relay "$relay" \
    --token-file "$scratch/phone-token" --owner 'Ania' --device-name 'Telefon Ani' ||
    fail "the phone could not pair"
codeShown() {
    import -window root "$scratch/screen.png"
    zbarimg --raw -q "$scratch/screen.png" >/dev/null 2>&1
}
gone() { ! codeShown; }
session_wait 10 gone || fail "the pairing card stayed after the phone paired"
sleep 1
screenshot welcome-flick

step='throwing a photo'
phone --address "127.0.0.1:$port" "$scratch/zdjecie.jpg" || fail "the phone could not throw the photo"
session_wait 20 landed zdjecie.jpg "$scratch/zdjecie.jpg" || fail "the photo did not land in Downloads"
pasted() { [ "$(clipboard "$1" | tr -d "\r")" = "$2" ]; }
session_wait 10 pasted text/uri-list "file://$HOME/Downloads/zdjecie.jpg" || fail "the photo is not on the clipboard"
pastedPhoto=$(clipboard text/uri-list | tr -d "\r" | head -n 1)
sleep 1
screenshot welcome-paste

step='throwing a text'
phone --address "127.0.0.1:$port" --text "$text" || fail "the phone could not throw the text"
session_wait 20 pasted UTF8_STRING "$text" || fail "the text is not on the clipboard"
screenshot arrived-text

step='finishing the first run'
keys ctrl+v || fail "the welcome panel does not have the keyboard"
sleep 1.5
screenshot menu
xdotool key Escape
sleep 0.5

step='sending a parcel through the relay'
# The Mac has its account from the phone now; a second sync brings its card with the mailbox on it.
mailbox() {
    phone sync --state "$scratch/phone" --address "127.0.0.1:$port" && grep -q '"post"' "$scratch/phone/mac.json"
}
session_wait 30 mailbox || fail "the Mac gave no card that takes parcels"
timeout 120 "$bin/plivok-phone" parcel --state "$scratch/phone" "$scratch/raport.bin" "$scratch/lista.txt" \
    >>"$scratch/logs/phone.log" 2>&1 || fail "the parcel could not be sent"
session_wait 60 landed raport.bin "$scratch/raport.bin" || fail "the parcel's file did not land in Downloads"
session_wait 10 landed lista.txt "$scratch/lista.txt" || fail "the parcel's second file did not land in Downloads"
sleep 1
screenshot parcel

step='reporting'
echo "Plivok received, into $HOME/Downloads (a temporary home, removed now):"
(cd "$HOME/Downloads" && for file in *; do printf '  %-14s %8d bytes, %s\n' "$file" "$(stat -c %s "$file")" \
    "$(sha256sum "$file" | cut -c 1-16)"; done)
echo "and pasted into another program:"
echo "  $pastedPhoto"
echo "  $text"
echo "Screenshots: $out/"
