#!/usr/bin/env bash
# The local link: 1 GiB thrown by the stand-in phone and received to disk by the real listener, against a
# bare TLS read-and-write loop with the same suite, both on loopback; medians of interleaved runs. Also
# how much the listener's resident memory grows while it receives.
source "$(dirname "$0")/common.sh"
status=0
# The programs still running, by pid; each is forgotten once it has been waited for.
listener='' server=''
cleanup() {
    local code=$? pid
    [ "$code" -ne 0 ] && [ -s "$scratch/phone.err" ] && tail -c 400 "$scratch/phone.err" >&2
    for pid in $listener $server; do kill "$pid" 2>/dev/null || true; done
    for pid in $listener $server; do wait "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT

# resident PID: its VmRSS in kB.
resident() { awk '/^VmRSS:/ {print $2}' "/proc/$1/status"; }

# high PID: the highest VmRSS of PID, in kB, since its mark was last reset.
high() { awk '/^VmHWM:/ {print $2}' "/proc/$1/status"; }

head -c 1073741824 /dev/urandom >"$scratch/gib"
head -c 32 /dev/urandom >"$scratch/key"

ours=() theirs=() growth=()
# Round 0 only warms the caches and the page allocator; it is not counted.
for round in 0 1 2 3; do
    rm -rf "$scratch/staging" "$scratch/out" "$scratch"/*.port
    sync
    # Not under timeout: its own pid is the one measured; the trap ends it.
    "$bin/plivok-bench-listener" "$scratch/staging" "$scratch/link" >"$scratch/listener.port" &
    listener=$!
    at=$(port "$scratch/listener.port")
    sleep 0.2
    before=$(resident "$listener")
    echo 5 >"/proc/$listener/clear_refs" # the peak mark starts again from what is resident now
    took=$(seconds timeout 300 "$bin/plivok-phone" --address "127.0.0.1:$at" --link "$scratch/link" "$scratch/gib" \
        2>"$scratch/phone.err")
    taken=$(($(high "$listener") - before))
    [ "$round" -gt 0 ] && ours+=("$took") && growth+=("$taken")
    kill "$listener" && wait "$listener" || status=1
    listener=''
    cmp -s "$scratch/gib" "$scratch"/staging/*/gib || { echo "the listener's file differs" >&2; status=1; }

    rm -rf "$scratch/staging"
    sync
    timeout 300 "$bin/plivok-bench-tls" server "$scratch/key" "$scratch/out" >"$scratch/bare.port" &
    server=$!
    at=$(port "$scratch/bare.port")
    took=$(seconds timeout 300 "$bin/plivok-bench-tls" client "$at" "$scratch/key" "$scratch/gib")
    [ "$round" -gt 0 ] && theirs+=("$took")
    wait "$server" || status=1
    server=''
done
echo "listener seconds ${ours[*]}; bare loop seconds ${theirs[*]}; growth kB ${growth[*]}"
figure link-1gib "$(speed 1024 "$(median "${ours[@]}")")" "$(speed 1024 "$(median "${theirs[@]}")")" || status=1
most=$(printf '%s\n' "${growth[@]}" | sort -n | tail -n 1)
figure link-memory "$(echo "scale=1; $most / 1024" | bc)" 16 || status=1
exit $status
