#!/usr/bin/env bash
# Runs a test program in namespaces of its own: a network where only loopback exists, since the program
# under test listens and advertises on every interface it finds; processes that see only each other, since
# its installer ends every running copy it can find; and an empty /opt, where it installs itself. There it
# gets a display and a session bus of its own. Whatever is left when the program ends goes with it.
set -euo pipefail
here=$(dirname "$0")
if [ "${PLIVOK_ISOLATED:-}" != 1 ]; then
    if ! unshare --net --map-root-user --mount true 2>/dev/null; then
        # Listing the tests starts no program, so it needs no namespace; running one here would let the
        # program listen on the machine's own network, so the test is skipped (ctest's code 77).
        for arg in "$@"; do
            [ "$arg" = --gtest_list_tests ] && exec "$@"
        done
        echo "skipped: this system gives no private user, network and mount namespaces (unshare -rnm)" >&2
        exit 77
    fi
    PLIVOK_ISOLATED=1 exec unshare --net --map-root-user --mount --pid --fork --kill-child --mount-proc "$0" "$@"
fi
ip link set lo up
# The X server keys its lock, socket and compiled keymap by display number in /tmp and /var/lib/xkb. From
# a process namespace of its own it takes every lock as stale, so servers of tests that run side by side
# all claim display 0 and overwrite each other's keymap, and one fails to start: each test gets its own.
own=$(mktemp -d)
mkdir "$own/opt" "$own/tmp" "$own/xkb"
trap 'umount --lazy /tmp 2>/dev/null; rm -rf "$own"' EXIT
mount --bind "$own/opt" /opt
[ -d /var/lib/xkb ] && mount --bind "$own/xkb" /var/lib/xkb
# The checkout, the build and the temporary folder of the tests may themselves lie under /tmp: each such
# folder is carried into the private one at its own place. The private /tmp is a file system of its own,
# built aside and then moved over /tmp, so that nothing of the outer /tmp is mounted inside the folder
# that is removed at the end.
mount -t tmpfs -o mode=1777 tmpfs "$own/tmp"
for path in "$PWD" "$(cd "$here" && pwd -P)" "$(realpath -m "$1")" "${PLIVOK_BIN:-}" "${TMPDIR:-}"; do
    [ -n "$path" ] || continue
    path=$(realpath -m "$path")
    case $path in /tmp/?*) ;; *) continue ;; esac
    top=${path#/tmp/}
    top=${top%%/*}
    [ "/tmp/$top" = "$own" ] || [ -e "$own/tmp/$top" ] && continue
    mkdir "$own/tmp/$top"
    mount --bind "/tmp/$top" "$own/tmp/$top"
done
mount --move "$own/tmp" /tmp
"$here/../../platform/desktop/screen/session.sh" "$@"
