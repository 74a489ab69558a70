#!/usr/bin/env bash
# The console's audit-chain check: 100,000 entries of a chain served on loopback in pages of 1,000, checked
# by the console model, against the same hashes and signatures verified in a tight loop in the same
# program; meanwhile the longest wait between two turns of the main loop.
source "$(dirname "$0")/common.sh"
status=0
wants console-chain console-chain-wait || exit 0

timeout 600 "$bin/plivok-bench-console" >"$scratch/console.out" || { echo "the chain was not checked whole" >&2; exit 1; }
read -r _ model loop longest < <(grep '^chain ' "$scratch/console.out")
echo "checking 100,000 entries: $model ms in the model, $loop ms in a tight loop; longest wait of the main loop $longest ms"
figure console-chain "$model" "$loop" || status=1
# A frame is 16 ms: the window must not miss one while the chain is checked.
figure console-chain-wait "$longest" 16 || status=1
exit $status
