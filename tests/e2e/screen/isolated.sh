#!/usr/bin/env bash
# Runs a test program in a network namespace of its own, where only loopback exists, and there on a
# display and a session bus of its own: the program under test listens and advertises on every
# interface it finds.
set -euo pipefail
here=$(dirname "$0")
if [ "${PLIVOK_ISOLATED:-}" != 1 ]; then
    PLIVOK_ISOLATED=1 exec unshare --net --map-root-user "$0" "$@"
fi
ip link set lo up
exec "$here/../../platform/desktop/screen/session.sh" "$@"
