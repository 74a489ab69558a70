# Shared by the benchmarks: a scratch folder, timing, and the peak anonymous memory of a command.
set -euo pipefail
bin=${PLIVOK_BIN:?}
scratch=$(mktemp -d "${PLIVOK_BENCH_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}}/plivok-bench-XXXXXX")
trap 'rm -rf "$scratch"' EXIT

# seconds COMMAND...: wall time of one run, in seconds with milliseconds.
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null
    end=$(date +%s%N)
    echo "scale=3; ($end - $start) / 1000000000" | bc
}

# anonymous COMMAND...: runs it and prints its peak anonymous memory in MB, sampled every 20 ms.
anonymous() {
    "$@" >/dev/null &
    local pid=$! peak=0 now
    while kill -0 "$pid" 2>/dev/null; do
        now=$(awk '/^RssAnon:/ {print $2}' "/proc/$pid/status" 2>/dev/null || echo 0)
        [ -n "$now" ] && [ "$now" -gt "$peak" ] && peak=$now
        sleep 0.02
    done
    wait "$pid"
    echo $((peak / 1024))
}

# port FILE: waits up to 10 s for a program to print its port into FILE, then prints it.
port() {
    local i
    for i in $(seq 200); do
        [ -s "$1" ] && { head -n 1 "$1"; return; }
        sleep 0.05
    done
    echo "no port in $1" >&2
    return 1
}

# median of the numbers given
median() {
    printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'
}

# ratio NAME OURS YARDSTICK LIMIT: prints a line and fails when the ratio is over the limit.
ratio() {
    local value
    value=$(echo "scale=3; $2 / $3" | bc)
    local verdict=ok
    [ "$(echo "$value > $4" | bc)" -eq 1 ] && verdict=over
    printf '%-52s %8.3f (limit %s) %s\n' "$1" "$value" "$4" "$verdict"
    [ "$verdict" = ok ]
}
