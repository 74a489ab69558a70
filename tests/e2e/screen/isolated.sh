#!/usr/bin/env bash
# Runs a test program in namespaces of its own: a network where only loopback exists, since the program
# under test listens and advertises on every interface it finds; processes that see only each other, since
# its installer ends every running copy it can find; and an empty /opt, where it installs itself. There it
# gets a display and a session bus of its own. Whatever is left when the program ends goes with it.
set -euo pipefail
here=$(dirname "$0")
if [ "${PLIVOK_ISOLATED:-}" != 1 ]; then
    PLIVOK_ISOLATED=1 exec unshare --net --map-root-user --mount --pid --fork --kill-child --mount-proc "$0" "$@"
fi
ip link set lo up
opt=$(mktemp -d)
trap 'rm -rf "$opt"' EXIT
mount --bind "$opt" /opt
"$here/../../platform/desktop/screen/session.sh" "$@"
