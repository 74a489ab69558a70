# Pieces of a private host for the Avahi tests, sourced by the scripts beside it. Apart from the first,
# each runs inside namespaces that the calling script has made already, and touches nothing outside them.

# Starts the script again as the first process of new network, mount and process namespaces, unless it
# is that already; exits 77 (skipped) where the system gives none.
own_namespaces() {
    # Only the first process of a new process namespace has the number 1.
    [ $$ -eq 1 ] && return 0
    local flags=(--net --mount --pid --fork --mount-proc)
    if unshare "${flags[@]}" --map-root-user true 2>/dev/null; then
        exec unshare "${flags[@]}" --map-root-user "$@"
    fi
    if unshare "${flags[@]}" true 2>/dev/null; then
        exec unshare "${flags[@]}" "$@"
    fi
    # Without a namespace of its own a daemon would advertise on the machine's network: skipped.
    echo "skipped: this system gives no private network namespace (unshare -n)" >&2
    exit 77
}

# /run as a fresh tmpfs, with the folders the bus and the daemon expect.
private_run() {
    mount -t tmpfs -o mode=0755 tmpfs /run
    mkdir -p /run/dbus /run/avahi-daemon
}

# No static services of this machine, and the daemon's user mapped to the only user a user namespace
# has, so that it may own its runtime folder. Mounts made here are seen by namespaces made later.
private_etc() {
    local scratch=$1
    mkdir -p "$scratch/services"
    mount --bind "$scratch/services" /etc/avahi/services
    sed -E 's/^avahi:([^:]*):[0-9]+:[0-9]+:/avahi:\1:0:0:/' /etc/passwd >"$scratch/passwd"
    sed -E 's/^avahi:([^:]*):[0-9]+:/avahi:\1:0:/' /etc/group >"$scratch/group"
    mount --bind "$scratch/passwd" /etc/passwd
    mount --bind "$scratch/group" /etc/group
}

# An interface that carries multicast and takes back what it sent.
multicast_link() {
    ip link set "$1" multicast on up
    sysctl -qw "net.ipv4.conf.$1.rp_filter=0" "net.ipv4.conf.$1.accept_local=1" || true
}

# A system bus on /run/dbus, configured by the file named first (one for each host, since hosts that
# share a scratch folder start at once); its process id goes to the file named second.
start_bus() {
    local config=$1 pidfile=$2
    cat >"$config" <<CONF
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
    dbus-daemon --config-file="$config" --fork --print-pid >"$pidfile"
    for _ in $(seq 100); do [ -S /run/dbus/system_bus_socket ] && break; sleep 0.05; done
}

# The daemon's configuration for a host name and its interfaces (comma-separated).
avahi_config() {
    local file=$1 host=$2 interfaces=$3
    cat >"$file" <<CONF
[server]
host-name=$host
use-ipv4=yes
use-ipv6=yes
allow-interfaces=$interfaces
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
}
