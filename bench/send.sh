#!/usr/bin/env bash
# Sending: a dragged folder of 1 GiB that does not compress is packed into a ZIP archive and sent to one of
# the owner's devices through the stand-in relay on loopback, while the main loop's turns are counted. The
# interface stays responsive when no wait between two turns of the loop is long, and progress is shown when
# packing and sending each report many steps.
source "$(dirname "$0")/common.sh"
status=0

folder="$scratch/Zdjęcia z wakacji"
mkdir -p "$folder"
for i in $(seq 1 16); do head -c 67108864 /dev/urandom >"$folder/część $i.bin"; done

mkdir -p "$scratch/work"
standin_relay

timeout 600 "$bin/plivok-bench-send" "$url" "$scratch/relay/token" "$folder" "$scratch/work" >"$scratch/send.out" ||
    { echo "the folder was not packed and sent" >&2; exit 1; }
read -r _ packTurns packLongest packSteps < <(grep '^packing ' "$scratch/send.out")
read -r _ sendTurns sendLongest sendSteps < <(grep '^sending ' "$scratch/send.out")
echo "packing 1 GiB: $packTurns turns of the main loop, longest wait $packLongest ms, $packSteps steps of progress"
echo "sending it: $sendTurns turns of the main loop, longest wait $sendLongest ms, $sendSteps steps of progress"
# A wait of a tenth of a second between two turns is where a screen starts to feel stuck.
figure pack-wait "$packLongest" 100 || status=1
figure send-wait "$sendLongest" 100 || status=1
# Progress is shown when the screen gets at least twenty different figures on each road.
figure pack-progress "$packSteps" 20 || status=1
figure send-progress "$sendSteps" 20 || status=1
exit $status
