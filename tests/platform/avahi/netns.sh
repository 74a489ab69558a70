#!/usr/bin/env bash
# Runs a command inside a network, mount and process namespace of its own, with a private system bus
# and a pair of linked interfaces that carry multicast. The command finds an avahi-daemon configuration
# for them in PLIVOK_AVAHI_CONFIG and starts the daemon itself. Nothing outside the namespaces is touched:
# /run is a fresh tmpfs in here, and every process started here ends with it.
set -euo pipefail

# Only the first process of a new process namespace has the number 1: everything below runs there alone.
if [ $$ -ne 1 ]; then
    flags=(--net --mount --pid --fork --mount-proc)
    if unshare "${flags[@]}" --map-root-user true 2>/dev/null; then
        exec unshare "${flags[@]}" --map-root-user "$0" "$@"
    fi
    if unshare "${flags[@]}" true 2>/dev/null; then
        exec unshare "${flags[@]}" "$0" "$@"
    fi
    # Without a namespace of its own the daemon would advertise on the machine's network: skipped.
    echo "skipped: this system gives no private network namespace (unshare -n)" >&2
    exit 77
fi

scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
mount -t tmpfs -o mode=0755 tmpfs /run
mkdir -p /run/dbus /run/avahi-daemon "$scratch/services"
mount --bind "$scratch/services" /etc/avahi/services # no static services of this machine in here
# The daemon wants its runtime folder owned by its user; in a user namespace only root is mapped, so in
# here that user is root.
sed -E 's/^avahi:([^:]*):[0-9]+:[0-9]+:/avahi:\1:0:0:/' /etc/passwd >"$scratch/passwd"
sed -E 's/^avahi:([^:]*):[0-9]+:/avahi:\1:0:/' /etc/group >"$scratch/group"
mount --bind "$scratch/passwd" /etc/passwd
mount --bind "$scratch/group" /etc/group

ip link set lo up
ip link add plivok0 type veth peer name plivok1
for link in plivok0 plivok1; do
    ip link set "$link" multicast on up
    sysctl -qw "net.ipv4.conf.$link.rp_filter=0" "net.ipv4.conf.$link.accept_local=1" || true
done
sysctl -qw net.ipv4.conf.all.rp_filter=0 net.ipv4.conf.all.accept_local=1 || true
ip addr add 10.77.0.1/24 dev plivok0
ip addr add 10.77.0.2/24 dev plivok1
ip addr add fd77::1/64 dev plivok0 nodad
ip addr add fd77::2/64 dev plivok1 nodad

cat >"$scratch/bus.conf" <<CONF
<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-BUS Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>system</type>
  <listen>unix:path=/run/dbus/system_bus_socket</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow user="*"/>
    <allow own="*"/>
    <allow send_destination="*" eavesdrop="false"/>
    <allow receive_sender="*"/>
  </policy>
</busconfig>
CONF

cat >"$scratch/avahi-daemon.conf" <<CONF
[server]
host-name=plivok-test
use-ipv4=yes
use-ipv6=yes
allow-interfaces=plivok0,plivok1
enable-dbus=yes
ratelimit-interval-usec=1000000
ratelimit-burst=1000
[wide-area]
enable-wide-area=no
[publish]
publish-hinfo=no
publish-workstation=no
[reflector]
enable-reflector=no
[rlimits]
CONF

dbus-daemon --config-file="$scratch/bus.conf" --fork --print-pid >"$scratch/bus.pid"
for _ in $(seq 100); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.05; done

export PLIVOK_NETNS=inside PLIVOK_AVAHI_CONFIG="$scratch/avahi-daemon.conf"
status=0
"$@" || status=$?
kill "$(cat "$scratch/bus.pid")" 2>/dev/null || true
exit $status
