#!/usr/bin/env bash
# The real plivok keeps running while the things it leans on go away and come back, one after another:
# the keyring, the Avahi daemon, the tray's StatusNotifier watcher, the relay and the space in Downloads.
# Through each it must stay up, keep what it had acknowledged, and work again once the thing returns;
# what it told its owner meanwhile is printed. Everything runs in network, mount and process namespaces
# of its own, with a private system bus for Avahi and a private session bus for the rest.
#   takeaways.sh   with PLIVOK_BIN naming the folder of the built programs
set -euo pipefail
bin=${PLIVOK_BIN:?}
root=$(cd "$(dirname "$0")/../.." && pwd)
source "$root/tests/platform/avahi/hostparts.sh"
source "$root/tools/demo/session.sh"
own_namespaces "$0" "$@"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/plivok-takeaways-XXXXXX")
plog=$scratch/logs/plivok.log
step='starting'
plivok=''
finish() {
    local code=$?
    if [ "$code" -ne 0 ]; then
        echo "takeaways: FAILED while $step" >&2
        session_tails "$plog" "$scratch"/logs/phone.log "$scratch"/logs/keyring.log \
            "$scratch"/logs/avahi.log
    fi
    session_stop
    [ -s "$scratch/sysbus.pid" ] && kill "$(cat "$scratch/sysbus.pid")" 2>/dev/null
    umount "$scratch/files/home/Downloads" 2>/dev/null || true
    rm -rf "$scratch"
    exit "$code"
}
trap finish EXIT
fail() {
    echo "takeaways: $*" >&2
    exit 1
}

# The private host: /run, /etc/avahi/services, a pair of interfaces that carry multicast, a system bus.
private_run
private_etc "$scratch"
# The X server's keymaps and sockets in folders of its own: from a process namespace of its own it takes
# every display's lock for stale, and would share both with the servers of tests that run beside it.
mkdir -p "$scratch/xkb" "$scratch/x11" /tmp/.X11-unix
chmod 1777 "$scratch/x11"
[ -d /var/lib/xkb ] && mount --bind "$scratch/xkb" /var/lib/xkb
mount --bind "$scratch/x11" /tmp/.X11-unix
ip link set lo up
ip link add plivok0 type veth peer name plivok1
multicast_link plivok0
multicast_link plivok1
ip addr add 10.77.0.1/24 dev plivok0
ip addr add 10.77.0.2/24 dev plivok1
avahi_config "$scratch/avahi-daemon.conf" plivok-host plivok0,plivok1
start_bus "$scratch/sysbus.conf" "$scratch/sysbus.pid"

session_home "$scratch"
session_bus "$scratch"
session_screen "$scratch" || fail "no screen"
downloads="$HOME/Downloads"
mkdir -p "$scratch/sent"


# Each stand-in is a remembered process that can be stopped and started again.
declare -A running
up() {
    local name=$1
    shift
    : >"$scratch/logs/$name.log" # what it says it says afresh
    session_spawn "$scratch/logs/$name.log" "$@"
    running[$name]=$spawned
}
down() {
    local pid=${running[$1]}
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    session_forget "$pid"
    unset "running[$1]"
}
keyringUp() {
    # The keyring's password on standard input unlocks it; its files stay in the home between starts.
    printf 'sezam' >"$scratch/keyring-password"
    gnome-keyring-daemon --foreground --components=secrets --unlock <"$scratch/keyring-password" \
        >>"$scratch/logs/keyring.log" 2>&1 &
    running[keyring]=$!
    session_pids+=("$!")
    session_wait 20 busctl --user status org.freedesktop.secrets >/dev/null || fail "the keyring did not start"
}
avahiUp() {
    up avahi avahi-daemon --no-drop-root --no-chroot --no-rlimits -f "$scratch/avahi-daemon.conf"
    session_wait 20 avahi-browse -at >/dev/null || fail "the Avahi daemon did not start"
}
watcherUp() {
    up watcher "$bin/desktop_sni_watcher"
    session_wait 10 grep -q ready "$scratch/logs/watcher.log" || fail "the StatusNotifier watcher did not start"
}
# The relay is reached through a forwarder on a port of its own, which stands for the service: the
# stand-in relay keeps its accounts in memory, so taking the service away is stopping the forwarder.
cat >"$scratch/forward.py" <<'FORWARD'
import asyncio, sys
listen, target = int(sys.argv[1]), int(sys.argv[2])
async def pipe(reader, writer):
    try:
        while data := await reader.read(65536):
            writer.write(data)
            await writer.drain()
    finally:
        writer.close()
async def serve(reader, writer):
    try:
        r, w = await asyncio.open_connection("127.0.0.1", target)
    except OSError:
        writer.close()
        return
    await asyncio.gather(pipe(reader, w), pipe(r, writer), return_exceptions=True)
async def main():
    server = await asyncio.start_server(serve, "127.0.0.1", listen, reuse_address=True)
    print("ready", flush=True)
    await server.serve_forever()
asyncio.run(main())
FORWARD
relayUp() {
    up relay python3 "$scratch/forward.py" "$relayPort" "$standInPort"
    session_wait 10 grep -q ready "$scratch/logs/relay.log" || fail "the relay's forwarder did not start"
}

step='starting the keyring, Avahi, the tray and the relay'
keyringUp
avahiUp
watcherUp
session_spawn "$scratch/logs/standin.log" "$bin/plivok-relay" --data "$scratch/relay" --make-ca "$scratch/ca" \
    --token-file "$scratch/phone-token"
session_wait 20 grep -q '^token-file ' "$scratch/logs/standin.log" || fail "the stand-in relay did not start"
standInPort=$(awk '$1 == "url" {n = split($2, a, ":"); print a[n] + 0}' "$scratch/logs/standin.log")
relayPort=$((standInPort + 1))
relay="https://127.0.0.1:$relayPort"
nameKey=$(awk '$1 == "name-key" {print $2}' "$scratch/logs/standin.log")
export SSL_CERT_FILE
SSL_CERT_FILE=$(awk '$1 == "ca" {print $2}' "$scratch/logs/standin.log")
relayUp
mkdir -p "$XDG_CONFIG_HOME/Plivok"
(umask 077 && printf '{"defaultServer": "%s", "nameServerKey": "%s", "powitanieGotowe": true}\n' "$relay" "$nameKey" \
    >"$XDG_CONFIG_HOME/Plivok/settings.json")

step='starting plivok'
session_plivok "$bin" "$plog" || fail "plivok did not listen"
grep -q '"secretStore": *"keyring"' "$XDG_CONFIG_HOME/Plivok/settings.json" ||
    fail "plivok did not choose the keyring that was there"

alive() { kill -0 "$plivok" 2>/dev/null || fail "plivok ended while $step"; }
mark() { wc -l <"$plog"; }
# told FROM: what plivok logged since line FROM, to show what the owner was told.
told() { tail -n +"$(($1 + 1))" "$plog" | sed 's/^/    /'; }
# said FROM PATTERN: how many lines since line FROM match PATTERN.
said() { tail -n +"$(($1 + 1))" "$plog" | grep -c -- "$2" || true; }
saidAny() { [ "$(said "$1" "$2")" -ge 1 ]; }
# once FROM PATTERN WHAT: waits for a line since FROM matching PATTERN, and fails unless there is one only.
once() {
    session_wait 30 saidAny "$1" "$2" || fail "plivok did not say that $3"
    [ "$(said "$1" "$2")" -eq 1 ] || fail "plivok said more than once that $3"
}
secrets() {
    busctl --user --json=short call org.freedesktop.secrets /org/freedesktop/secrets \
        org.freedesktop.Secret.Service SearchItems 'a{ss}' 0 | python3 -c \
        'import json, sys; print(" ".join(sorted(sum(json.load(sys.stdin)["data"], []))))'
}

# The keyring: the keys plivok keeps there are the same ones after the keyring comes back.
step='the keyring was away'
kept=$(secrets)
[ -n "$kept" ] || fail "plivok kept nothing in the keyring"
from=$(mark)
down keyring
sleep 5
alive
# Started again while the keyring is away, it must not take the silence for "no keys" and make new ones.
kill "$plivok"
wait "$plivok" 2>/dev/null || true
session_forget "$plivok"
session_spawn "$plog" "$bin/plivok"
plivok=$spawned
sleep 10
alive
keyringUp
session_wait 60 session_listens || fail "plivok did not listen once the keyring returned"
alive
[ "$(secrets)" = "$kept" ] || fail "the keys in the keyring changed while it was away"
grep -q '"secretStore": *"keyring"' "$XDG_CONFIG_HOME/Plivok/settings.json" || fail "plivok gave up on the keyring"
echo "keyring away, plivok started again meanwhile, keyring back: plivok stayed up, listens, and its" \
    "$(wc -w <<<"$kept") keys are untouched; it said:"
told "$from"

# Avahi: the listener is advertised again once the daemon returns.
step='Avahi was away'
advertised() { avahi-browse -tp _vesmarick._tcp 2>/dev/null | grep -q '^+'; }
session_wait 30 advertised || fail "plivok was not advertised to begin with"
from=$(mark)
down avahi
once "$from" 'avahi: .*demon nieosiągalny' "Avahi went away"
# Long enough for plivok to ask for the daemon again, twice: an outage is told once, not on each try.
sleep 25
alive
[ "$(said "$from" 'avahi: .*demon nieosiągalny')" -eq 1 ] || fail "plivok told of Avahi's absence on every try"
avahiUp
session_wait 60 advertised || fail "plivok was not advertised again once Avahi returned"
once "$from" 'avahi: .*demon znów działa' "Avahi was back"
alive
echo "Avahi away and back: plivok stayed up and is advertised again; it said:"
told "$from"

# The tray: the icon registers again with a watcher that comes back.
step='the tray was away'
registered() {
    gdbus call --session --dest org.kde.StatusNotifierWatcher --object-path /StatusNotifierWatcher \
        --method org.freedesktop.DBus.Properties.Get org.kde.StatusNotifierWatcher RegisteredStatusNotifierItems |
        grep -q "<\['"
}
session_wait 30 registered || fail "the icon never registered with the watcher"
from=$(mark)
down watcher
once "$from" 'zasobnik: brak zasobnika' "the tray went away"
alive
# What the owner is told to do then: a second start hands over to the running copy, which opens its menu.
windows() { { xdotool search --onlyvisible --pid "$plivok" 2>/dev/null || true; } | wc -l; }
resting=$(windows)
timeout 30 "$bin/plivok" >>"$scratch/logs/again.log" 2>&1 || fail "a second start did not hand over and end"
menuShown() { (($(windows) > resting)); }
session_wait 20 menuShown || fail "a second start with no tray did not open the menu"
watcherUp
session_wait 30 registered || fail "the icon did not register again once the watcher returned"
once "$from" 'zasobnik: zasobnik wrócił' "the tray was back"
alive
echo "tray away and back: plivok stayed up, a second start meanwhile opened its menu, and its icon is back; it said:"
told "$from"

# The relay and the disk need a paired phone, whose pairing key the stand-in reads from a secret file: a
# second installation, in a home of its own that keeps its secrets in files, with Downloads on a small
# disk of its own, so that it can be filled.
step='starting plivok with secret files'
kill "$plivok"
wait "$plivok" 2>/dev/null || true
session_forget "$plivok"
home=$scratch/files
shown=$DISPLAY
session_home "$home"
export DISPLAY=$shown
plog=$home/logs/plivok.log
downloads="$HOME/Downloads"
mkdir -p "$downloads"
mount -t tmpfs -o size=8m,mode=0700 tmpfs "$downloads"
mkdir -p "$XDG_CONFIG_HOME/Plivok"
(umask 077 && printf '{"defaultServer": "%s", "nameServerKey": "%s", "powitanieGotowe": true, "secretStore": "file"}\n' \
    "$relay" "$nameKey" >"$XDG_CONFIG_HOME/Plivok/settings.json")
session_plivok "$bin" "$plog" || fail "plivok did not listen"
session_pair "$bin" "$scratch" || fail "the phone did not pair"
parcel() {
    "$bin/plivok-phone" parcel --state "$scratch/phone" "$@" >>"$scratch/logs/phone.log" 2>&1
}
landed() {
    local file
    for file in "$@"; do cmp -s "$scratch/sent/$file" "$downloads/$file" || return 1; done
}

# The relay: a parcel that waited on it before it went comes in once it returns, and plivok keeps
# taking throws over the local link meanwhile.
step='the relay was away'
for name in parcel-before.bin parcel-after.bin thrown-meanwhile.bin; do
    head -c 100000 /dev/urandom >"$scratch/sent/$name"
done
parcel "$scratch/sent/parcel-before.bin" || fail "the relay did not take the first parcel"
session_wait 60 landed parcel-before.bin || fail "the first parcel did not land"
from=$(mark)
down relay
once "$from" 'skrzynka: przekaźnik nie odpowiada' "the relay stopped answering"
sleep 10
alive
session_phone --address "127.0.0.1:$port" "$scratch/sent/thrown-meanwhile.bin" || fail "a throw failed while the relay was away"
landed thrown-meanwhile.bin || fail "a throw acknowledged while the relay was away is not whole"
# Meanwhile the phone, which still reaches the relay, leaves a parcel there for plivok.
cp -r "$scratch/phone" "$scratch/phone-direct"
sed -i "s|127.0.0.1:$relayPort|127.0.0.1:$standInPort|g" "$scratch/phone-direct"/*.json
head -c 100000 /dev/urandom >"$scratch/sent/parcel-meanwhile.bin"
"$bin/plivok-phone" parcel --state "$scratch/phone-direct" "$scratch/sent/parcel-meanwhile.bin" \
    >>"$scratch/logs/phone.log" 2>&1 || fail "the relay did not take a parcel while plivok could not reach it"
sleep 5
! landed parcel-meanwhile.bin || fail "a parcel came in through a relay that was away"
relayUp
session_wait 180 landed parcel-meanwhile.bin || fail "the parcel left while the relay was away did not land"
once "$from" 'skrzynka: przekaźnik znów odpowiada' "the relay answered again"
[ "$(said "$from" 'skrzynka: przekaźnik nie odpowiada')" -eq 1 ] || fail "plivok told of the relay's silence on every try"
parcel "$scratch/sent/parcel-after.bin" || fail "the relay did not take a parcel once it returned"
session_wait 120 landed parcel-after.bin || fail "a parcel sent once the relay returned did not land"
alive
echo "relay away and back: plivok stayed up, took a throw meanwhile, and the parcel left on the relay" \
    "meanwhile and one sent afterwards; it said:"
told "$from"

# Disk space: with Downloads full an arrival is refused rather than acknowledged and lost, and once there
# is room again the same file comes in whole.
step='Downloads was full'
head -c 1000000 /dev/urandom >"$scratch/sent/full.bin"
from=$(mark)
head -c 16M /dev/zero >"$downloads/.filler" 2>/dev/null || true
# What Downloads cannot take goes to the folder beside plivok's data, where the owner is shown it.
aside="$XDG_DATA_HOME/Plivok/Odebrane"
if session_phone --address "127.0.0.1:$port" "$scratch/sent/full.bin"; then
    cmp -s "$scratch/sent/full.bin" "$aside/full.bin" ||
        fail "a throw was acknowledged on a full disk but is neither in Downloads nor set aside whole"
    echo "Downloads full: the throw was acknowledged and set aside whole in ${aside#"$HOME"/}"
else
    echo "Downloads full: the throw was refused"
fi
alive
rm -f "$downloads/.filler" "$downloads/full.bin"
session_phone --address "127.0.0.1:$port" "$scratch/sent/full.bin" || fail "a throw failed once there was room again"
landed full.bin parcel-before.bin parcel-meanwhile.bin parcel-after.bin thrown-meanwhile.bin || fail "a file in Downloads is not whole"
alive
echo "Downloads full and freed: plivok stayed up and took the file once there was room; it said:"
told "$from"

# No log holds the phone's token, the pairing key or a link.
step='reading the logs'
mapfile -t logs < <(find "$scratch/logs" "$home/logs" -type f -name '*.log')
session_no_secrets "$(cat "$scratch/phone-token")" "${logs[@]}" || fail "a log holds a secret, a link or a path"
echo "all five taken away and given back; plivok is still up"
