#!/usr/bin/env bash
# Several phones at once: the real plivok on a virtual screen, paired, with its Downloads folder on a tmpfs
# and its staging folder on the disk, so that every file it takes is copied from one file system to the
# other. Four phones throw 8 files of 4 MiB each at the same time, once alone and once while a fifth
# phone's 1 GiB file is being copied into Downloads; the four's speed beside that copy, against the same
# four alone, rounds interleaved, medians.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/demo/session.sh"
# A network namespace with only loopback, and a mount namespace for the tmpfs.
if [ "${PLIVOK_ISOLATED:-}" != 1 ]; then
    if unshare --net --mount --map-root-user true 2>/dev/null; then
        PLIVOK_ISOLATED=1 exec unshare --net --mount --map-root-user "$0" "$@"
    fi
    echo "this system gives no private network and mount namespace (unshare -rnm): link-crowd not measured" >&2
    exit 1
fi
ip link set lo up
source "$root/bench/common.sh"
status=0
plivok='' big=''
cleanup() {
    local code=$?
    [ "$code" -ne 0 ] && session_tails "$scratch/logs/plivok.log"
    [ -n "$big" ] && { kill "$big" 2>/dev/null || true; wait "$big" 2>/dev/null || true; }
    session_stop
    umount "$HOME/Downloads" 2>/dev/null || true
    rm -rf "$scratch"
}
trap cleanup EXIT
wants link-crowd || exit 0
session_start "$scratch"
mkdir -p "$XDG_CONFIG_HOME/Plivok" "$HOME/Downloads"
mount -t tmpfs -o size=3g tmpfs "$HOME/Downloads"
echo '{"powitanieGotowe": true}' >"$XDG_CONFIG_HOME/Plivok/settings.json"

now() { date +%s%N; }
session_spawn "$scratch/logs/plivok.log" "$bin/plivok"
plivok=$spawned
session_wait 20 sh -c "[ -n \"\$(ss -Hltnp | grep 'pid=$plivok,')\" ]" || { echo "plivok did not listen" >&2; exit 1; }
port=$(session_port "$plivok")
link=$(session_link)

# throw FILE…: one stand-in phone throws the files in one session.
throw() {
    printf '%s\n' "$link" | timeout 600 "$bin/plivok-phone" --address "127.0.0.1:$port" "$@" >/dev/null \
        2>>"$scratch/phone.err"
}
landed() { find "$HOME/Downloads" -maxdepth 1 -type f -name "$1" | wc -l; }
clearDownloads() {
    find "$HOME/Downloads" -mindepth 1 -delete
    sync
}

head -c 1073741824 /dev/urandom >"$scratch/gib"
for phone in 1 2 3 4; do
    mkdir -p "$scratch/phone$phone"
    for n in 1 2 3 4 5 6 7 8; do head -c 4194304 /dev/urandom >"$scratch/phone$phone/p$phone-$n"; done
done
# four: the four phones at once; prints the milliseconds until all four are acknowledged.
four() {
    local began pids=() pid failed=0
    began=$(now)
    for phone in 1 2 3 4; do
        throw "$scratch/phone$phone"/* &
        pids+=($!)
    done
    for pid in "${pids[@]}"; do wait "$pid" || failed=1; done
    [ "$failed" = 0 ] || { tail -c 400 "$scratch/phone.err" >&2; return 1; }
    echo $((($(now) - began) / 1000000))
}
# copying: the fifth phone's file is being copied into Downloads under its hidden name.
copying() { [ -n "$(find "$HOME/Downloads" -maxdepth 1 -name '.gib.*.part' -print -quit)" ]; }

alone=() beside=()
# Round 0 only warms the caches; it is not counted.
for round in 0 1 2 3; do
    clearDownloads
    took=$(four) || status=1
    [ "$round" -gt 0 ] && alone+=("$took")
    [ "$(landed 'p*')" = 32 ] || { echo "not every file of the four landed alone" >&2; status=1; }

    clearDownloads
    throw "$scratch/gib" &
    big=$!
    session_wait 60 copying || { echo "the 1 GiB file was never copied into Downloads" >&2; status=1; }
    took=$(four) || status=1
    stillCopying=no
    copying && stillCopying=yes
    wait "$big" || status=1
    big=''
    [ "$round" -gt 0 ] && beside+=("$took")
    [ "$(landed 'p*')" = 32 ] || { echo "not every file of the four landed beside the copy" >&2; status=1; }
    cmp -s "$scratch/gib" "$HOME/Downloads/gib" || { echo "the 1 GiB file in Downloads differs" >&2; status=1; }
    echo "round $round: the four took ${took} ms beside the copy, which was still going at their end: $stillCopying"
done
clearDownloads
echo "four phones, 128 MiB, ms: alone ${alone[*]}; beside a 1 GiB copy to another file system ${beside[*]}"
figure link-crowd "$(speed 128 "$(median "${beside[@]}")" 1000)" "$(speed 128 "$(median "${alone[@]}")" 1000)" ||
    status=1
exit $status
