#!/usr/bin/env bash
# The relay client: sealing and opening a 1 GiB object file to file against age with an X25519
# recipient, and its upload and download against curl doing the same PUT and GET on the stand-in relay,
# on loopback; medians of interleaved runs. Also the peak anonymous memory of each of our runs.
source "$(dirname "$0")/common.sh"
status=0

head -c 1073741824 /dev/urandom >"$scratch/gib"
head -c 32 /dev/urandom >"$scratch/key"
age-keygen -o "$scratch/age.key" 2>/dev/null
recipient=$(age-keygen -y "$scratch/age.key")

if wants relay-seal relay-open; then
    # Round 0 of each pair only warms the caches; it is not counted.
    sealing=() opening=() ageSealing=() ageOpening=()
    for round in 0 1 2 3; do
        rm -f "$scratch/sealed" "$scratch/opened" "$scratch/gib.age" "$scratch/opened.age"
        sync
        took=$(seconds "$bin/plivok-bench-relay" encrypt "$scratch/key" "$scratch/gib" "$scratch/sealed")
        [ "$round" -gt 0 ] && sealing+=("$took")
        took=$(seconds age -e -r "$recipient" -o "$scratch/gib.age" "$scratch/gib")
        [ "$round" -gt 0 ] && ageSealing+=("$took")
        sync
        took=$(seconds "$bin/plivok-bench-relay" decrypt "$scratch/key" "$scratch/sealed" "$scratch/opened")
        [ "$round" -gt 0 ] && opening+=("$took")
        took=$(seconds age -d -i "$scratch/age.key" -o "$scratch/opened.age" "$scratch/gib.age")
        [ "$round" -gt 0 ] && ageOpening+=("$took")
    done
    cmp -s "$scratch/gib" "$scratch/opened" || { echo "the opened object differs" >&2; status=1; }
    echo "seal seconds ${sealing[*]}, age ${ageSealing[*]}; open seconds ${opening[*]}, age ${ageOpening[*]}"
    figure relay-seal "$(median "${sealing[@]}")" "$(median "${ageSealing[@]}")" || status=1
    figure relay-open "$(median "${opening[@]}")" "$(median "${ageOpening[@]}")" || status=1
    rm -f "$scratch/opened" "$scratch/gib.age" "$scratch/opened.age"
fi
if wants relay-seal-memory; then
    peak=$(anonymous "$bin/plivok-bench-relay" encrypt "$scratch/key" "$scratch/gib" "$scratch/resealed")
    figure relay-seal-memory "$peak" 16 || status=1
    rm -f "$scratch/resealed"
fi
# What the other figures open and upload.
[ -s "$scratch/sealed" ] || "$bin/plivok-bench-relay" encrypt "$scratch/key" "$scratch/gib" "$scratch/sealed"
if wants relay-open-memory; then
    peak=$(anonymous "$bin/plivok-bench-relay" decrypt "$scratch/key" "$scratch/sealed" "$scratch/opened")
    figure relay-open-memory "$peak" 16 || status=1
    rm -f "$scratch/opened"
fi
rm -f "$scratch/gib"
wants relay-upload relay-download relay-upload-memory relay-download-memory || exit $status

standin_relay
size=$(stat -c %s "$scratch/sealed")

uploads=() downloads=() curlUploads=() curlDownloads=()
if wants relay-upload relay-download; then
    for round in 0 1 2 3; do
        share=$(timeout 60 "$bin/plivok-bench-relay" share "$url" "$scratch/relay/token" 2)
        # The uploader removes the file it has sent, so it gets a second name for the same bytes.
        ln "$scratch/sealed" "$scratch/upload"
        sync
        took=$(seconds timeout 300 "$bin/plivok-bench-relay" upload "$url" "$scratch/relay/token" "$share" 0 \
            "$scratch/upload")
        [ "$round" -gt 0 ] && uploads+=("$took")
        took=$(seconds curlPut "$url" "$scratch/relay/token" "$share" 1 "$scratch/sealed")
        [ "$round" -gt 0 ] && curlUploads+=("$took")
        sync
        took=$(seconds timeout 300 "$bin/plivok-bench-relay" download "$url" "$share" 0 "$size" "$scratch/down")
        [ "$round" -gt 0 ] && downloads+=("$took")
        took=$(seconds curlGet "$url" "$share" 1 "$scratch/down.curl")
        [ "$round" -gt 0 ] && curlDownloads+=("$took")
        cmp -s "$scratch/sealed" "$scratch/down" || { echo "the downloaded object differs" >&2; status=1; }
        rm -f "$scratch/down" "$scratch/down.curl"
        rm -rf "$scratch/relay/data/objects/$share"
    done
    echo "upload seconds ${uploads[*]}, curl ${curlUploads[*]}; download seconds ${downloads[*]}, curl ${curlDownloads[*]}"
    mib=$(echo "scale=3; $size / 1048576" | bc)
    figure relay-upload "$(speed "$mib" "$(median "${uploads[@]}")")" "$(speed "$mib" "$(median "${curlUploads[@]}")")" ||
        status=1
    figure relay-download "$(speed "$mib" "$(median "${downloads[@]}")")" \
        "$(speed "$mib" "$(median "${curlDownloads[@]}")")" || status=1
fi
if wants relay-upload-memory relay-download-memory; then
    # Once more for memory alone, into a share of its own; not under timeout, so that the pid watched is
    # the program's own.
    share=$(timeout 60 "$bin/plivok-bench-relay" share "$url" "$scratch/relay/token" 1)
    ln "$scratch/sealed" "$scratch/upload"
    peak=$(anonymous "$bin/plivok-bench-relay" upload "$url" "$scratch/relay/token" "$share" 0 "$scratch/upload")
    figure relay-upload-memory "$peak" 16 || status=1
    peak=$(anonymous "$bin/plivok-bench-relay" download "$url" "$share" 0 "$size" "$scratch/down")
    cmp -s "$scratch/sealed" "$scratch/down" || { echo "the downloaded object differs" >&2; status=1; }
    figure relay-download-memory "$peak" 16 || status=1
fi
exit $status
