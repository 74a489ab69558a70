#!/usr/bin/env bash
# The camera tape on the real encoder: 20 s of 1280 × 720 frames made at 30 a second, at the camera's pace,
# through the stand-in phone. How long until the last frame is out against the frames' own duration, and
# the share of frames the tape had to skip because the encoder fell behind.
source "$(dirname "$0")/common.sh"
status=0

"$bin/plivok-phone" tape --size 1280x720 --fps 30 --seconds 20 "$scratch/out" >"$scratch/said"
value() { awk -v key="$1" '$1 == key {print $2}' "$scratch/said"; }
frames=$(value frames) skipped=$(value skipped)
[ -n "$frames" ] && [ "$frames" -gt 0 ] || { echo "the tape command said no frames" >&2; exit 1; }
figure tape-realtime "$(value wall)" "$(value recorded)" || status=1
figure tape-skipped "$(echo "scale=3; 100 * $skipped / $frames" | bc)" 1 || status=1
exit $status
