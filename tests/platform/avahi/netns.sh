#!/usr/bin/env bash
# Runs a command inside a network, mount and process namespace of its own, with a private system bus
# and a pair of linked interfaces that carry multicast. The command finds an avahi-daemon configuration
# for them in PLIVOK_AVAHI_CONFIG and starts the daemon itself. Nothing outside the namespaces is touched:
# /run is a fresh tmpfs in here, and every process started here ends with it.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
. "$here/hostparts.sh"
own_namespaces "$0" "$@"

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
private_run
private_etc "$scratch"

ip link set lo up
ip link add plivok0 type veth peer name plivok1
for link in plivok0 plivok1; do
    multicast_link "$link"
done
sysctl -qw net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.all.accept_local=1 || true
ip addr add 10.77.0.1/24 dev plivok0
ip addr add 10.77.0.2/24 dev plivok1
ip addr add fd77::1/64 dev plivok0 nodad
ip addr add fd77::2/64 dev plivok1 nodad

avahi_config "$scratch/avahi-daemon.conf" plivok-test plivok0,plivok1
start_bus "$scratch/bus.conf" "$scratch/bus.pid"

export PLIVOK_NETNS=inside PLIVOK_AVAHI_CONFIG="$scratch/avahi-daemon.conf"
status=0
"$@" || status=$?
kill "$(cat "$scratch/bus.pid")" 2>/dev/null || true
exit $status
