#!/usr/bin/env bash
# Runs a command twice, on two hosts that share nothing but a cable: two network namespaces joined by
# a veth pair (plivok0 at 10.77.0.1 on the first, plivok1 at 10.77.0.2 on the second), each with its own
# /run, system bus and avahi-daemon configuration. Each copy finds in PLIVOK_HOST which host it is
# ("a" or "b"), in PLIVOK_AVAHI_CONFIG its daemon's configuration, and in PLIVOK_MEETING a folder both
# can read and write. The script fails when either copy fails. Every process started here ends with it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/hostparts.sh"
# The first host, which starts the second.
own_namespaces "$0" "$@"

# host <name> <address/prefix> <address6/prefix> <interface> <scratch> <command...>
host() {
    local name=$1 address=$2 address6=$3 link=$4 scratch=$5
    shift 5
    ip link set lo up
    for _ in $(seq 200); do ip link show "$link" >/dev/null 2>&1 && break; sleep 0.025; done
    multicast_link "$link"
    sysctl -qw net.ipv4.conf.all.rp_filter=0 || true
    ip addr add "$address" dev "$link"
    ip addr add "$address6" dev "$link" nodad
    private_run
    avahi_config "$scratch/avahi-$name.conf" "plivok-$name" "$link"
    start_bus "$scratch/bus-$name.conf" "$scratch/bus-$name.pid"
    local status=0
    PLIVOK_NETNS=inside PLIVOK_HOST=$name PLIVOK_AVAHI_CONFIG="$scratch/avahi-$name.conf" \
        PLIVOK_MEETING="$scratch/meeting" "$@" || status=$?
    kill "$(cat "$scratch/bus-$name.pid")" 2>/dev/null || true
    return $status
}

# The second host, started by the first in namespaces of its own.
if [ "${1:-}" = "--second-host" ]; then
    scratch=$2
    shift 2
    host b 10.77.0.2/24 fd77::2/64 plivok1 "$scratch" "$@"
    exit $?
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mkdir -p "$scratch/meeting"
private_etc "$scratch"
# Seen by the second host too, whose mounts start as copies of these.
unshare --net --mount --pid --fork --mount-proc --kill-child "$0" --second-host "$scratch" "$@" &
second=$!
for _ in $(seq 200); do
    [ "$(readlink /proc/$second/ns/net)" != "$(readlink /proc/self/ns/net)" ] && break
    sleep 0.025
done
ip link add plivok0 type veth peer name plivok1 netns "$second"

status=0
host a 10.77.0.1/24 fd77::1/64 plivok0 "$scratch" "$@" || status=$?
# The second host ends by itself once its copy is done; one that waits for nobody is ended.
for _ in $(seq 200); do kill -0 "$second" 2>/dev/null || break; sleep 0.05; done
kill "$second" 2>/dev/null || true
wait "$second" || status=$((status ? status : $?))
exit $status
