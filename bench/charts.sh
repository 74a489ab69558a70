#!/usr/bin/env bash
# The console window on the live and the machine screen with every chart at 1,000 points a line, on a
# virtual screen of its own, refreshed by the model's 10-second timer against the stand-in console server:
#   - the longest wait between two turns of the main loop over the refreshes, against one frame;
#   - how far the process grew from before the session opened, against a fixed bound;
# and the window on the audit-log screen, in English, with 2,000 entries on the server through five
# refreshes: the longest wait between two turns of the main loop, against one frame.
root=$(cd "$(dirname "$0")/.." && pwd)
source "$root/tools/demo/session.sh"
source "$root/bench/common.sh"
wants console-charts-wait console-window-memory console-log-wait || exit 0
status=0
cleanup() {
    session_stop
    rm -rf "$scratch"
}
trap cleanup EXIT
session_home "$scratch"
# Large enough for the window at its full size.
session_spawn "$scratch/logs/xvfb.log" Xvfb -displayfd 3 -nolisten tcp -screen 0 1600x1000x24 3>"$scratch/display"
session_wait 10 test -s "$scratch/display" || { echo "the virtual screen did not start" >&2; exit 1; }
export DISPLAY=":$(head -n 1 "$scratch/display")"

if wants console-charts-wait console-window-memory; then
    timeout 600 "$bin/plivok-bench-console-window" >"$scratch/window.out" 2>"$scratch/window.err" ||
        { tail -n 20 "$scratch/window.err" >&2; echo "the console window was not measured" >&2; exit 1; }
    read -r _ longest refreshes charts grown < <(grep '^okno ' "$scratch/window.out")
    echo "$charts charts at 1,000 points, $refreshes refreshes: longest wait of the main loop $longest ms;" \
        "the window grew the process by $grown MB"
    # A frame is 16 ms: a refresh must not make the window miss one.
    figure console-charts-wait "$longest" 16 || status=1
    figure console-window-memory "$grown" 40 || status=1
fi
if wants console-log-wait; then
    LANGUAGE=en timeout 600 "$bin/plivok-bench-console-window" dziennik >"$scratch/log.out" 2>"$scratch/log.err" ||
        { tail -n 20 "$scratch/log.err" >&2; echo "the audit-log screen was not measured" >&2; exit 1; }
    read -r _ longest refreshes rows < <(grep '^dziennik ' "$scratch/log.out")
    echo "the audit log with $rows rows, $refreshes refreshes: longest wait of the main loop $longest ms"
    figure console-log-wait "$longest" 16 || status=1
fi
exit $status
