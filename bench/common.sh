# Shared by the benchmarks: a scratch folder, timing, the peak anonymous memory of a command, and the
# figures each reports.
set -euo pipefail
bin=${PLIVOK_BIN:?}
figures="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/figures"
scratch=$(mktemp -d "${PLIVOK_BENCH_DIR:-${XDG_CACHE_HOME:-$HOME/.cache}}/plivok-bench-XXXXXX")
relay=''
# Ends the stand-in relay when one was started, then clears the scratch folder.
cleanup() {
    if [ -n "$relay" ]; then
        kill "$relay" 2>/dev/null || true
        wait "$relay" 2>/dev/null || true
    fi
    rm -rf "$scratch"
}
trap cleanup EXIT

# standin_relay: the stand-in relay on loopback, with an authority of its own that SSL_CERT_FILE then
# names, and an account whose token is in $scratch/relay/token; its address is in $url, its authority's
# certificate in $authority and its process id in $relay.
standin_relay() {
    mkdir -p "$scratch/relay"
    "$bin/plivok-relay" --data "$scratch/relay/data" --make-ca "$scratch/relay/ca" \
        --token-file "$scratch/relay/token" >"$scratch/relay/out" &
    relay=$!
    local i
    for i in $(seq 200); do
        grep -q '^token-file ' "$scratch/relay/out" 2>/dev/null && break
        sleep 0.05
    done
    url=$(awk '$1 == "url" {print $2}' "$scratch/relay/out")
    authority=$(awk '$1 == "ca" {print $2}' "$scratch/relay/out")
    [ -n "$url" ] && [ -n "$authority" ] || { echo "the stand-in relay did not start" >&2; exit 1; }
    export SSL_CERT_FILE="$authority"
}

# curlPut URL TOKEN_FILE SHARE OBJECT FILE: curl making the uploader's PUT of the whole FILE as object
# OBJECT of SHARE, with the token read from its file; SSL_CERT_FILE names the relay's authority.
curlPut() {
    (umask 077 && printf '%s\n' "Authorization: Bearer $(head -n 1 "$2")" "X-Pliv-Share: $3" "X-Pliv-Object: $4" \
        "X-Pliv-Size: $(stat -c %s "$5")" "X-Pliv-Offset: 0" "Content-Type: application/octet-stream" "Expect:" \
        >"$scratch/put.headers")
    curl -sSf --cacert "$SSL_CERT_FILE" --max-time 300 -T "$5" -H @"$scratch/put.headers" "$1/api/object"
}

# curlGet URL SHARE OBJECT OUT: curl making the download's GET of the whole object into OUT.
curlGet() {
    curl -sSf --cacert "$SSL_CERT_FILE" --max-time 300 -H "X-Pliv-Share: $2" -H "X-Pliv-Object: $3" \
        -H "Accept-Encoding: identity" -o "$4" "$1/api/object"
}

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

# speed MIB TIME [PER_SECOND]: MiB per second for MIB moved in TIME, which is in seconds unless
# PER_SECOND says how many of its units make one.
speed() {
    echo "scale=1; $1 * ${3:-1} / $2" | bc
}

# wants NAME…: true when this run measures any of the figures named; a run with no choice measures all.
wants() {
    [ -z "${PLIVOK_BENCH_ONLY:-}" ] && return 0
    local name
    for name in "$@"; do
        [[ " $PLIVOK_BENCH_ONLY " == *" $name "* ]] && return 0
    done
    return 1
}

# decimal NUMBER: the number as people write it, with a zero before a leading point.
decimal() {
    case $1 in
    .*) echo "0$1" ;;
    -.*) echo "-0${1#-}" ;;
    *) echo "$1" ;;
    esac
}

# figure NAME OURS YARDSTICK [BESIDE]: compares a measured value with its yardstick against the goal that
# bench/figures gives NAME, prints a line, records the row for the table, and fails when the goal is
# missed. BESIDE, when given, is a second value of the yardstick taken another way (left to the kernel's
# writeback where the yardstick proper waits for the disk); it is printed with its ratio and judges
# nothing. A figure this run does not measure is passed over.
figure() {
    wants "$1" || return 0
    local name unit goal rest
    read -r name _ unit goal rest < <(awk -v name="$1" '$1 == name' "$figures")
    [ -n "${name:-}" ] || { echo "$1 is not in bench/figures" >&2; return 1; }
    local ours yardstick value verdict=fail beside=''
    ours=$(decimal "$2")
    yardstick=$(decimal "$3")
    value=$(ratio "$ours" "$yardstick")
    if [ "$value" != - ]; then
        case $goal in
        '<='*) [ "$(echo "$value <= ${goal#<=}" | bc)" -eq 1 ] && verdict=pass ;;
        '>='*) [ "$(echo "$value >= ${goal#>=}" | bc)" -eq 1 ] && verdict=pass ;;
        '<'*) [ "$(echo "$value < ${goal#<}" | bc)" -eq 1 ] && verdict=pass ;;
        esac
    fi
    [ -n "${4:-}" ] && beside="unsynced $(decimal "$4") $unit, ratio $(ratio "$ours" "$(decimal "$4")")"
    printf '%-22s %s %s against %s %s: ratio %s, goal %s, %s%s\n' "$name" "$ours" "$unit" "$yardstick" "$unit" \
        "$value" "$goal" "$verdict" "${beside:+; $beside}"
    [ -n "${PLIVOK_BENCH_TABLE:-}" ] &&
        printf '%s\t%s %s\t%s %s\t%s\t%s\t%s\n' "$name" "$ours" "$unit" "$yardstick" "$unit" "$value" "$verdict" \
            "$beside" >>"$PLIVOK_BENCH_TABLE"
    [ "$verdict" = pass ]
}

# ratio OURS YARDSTICK: the one divided by the other to three places, or - for a yardstick of 0.
ratio() {
    if [ "$(echo "$2 != 0" | bc)" -eq 1 ]; then
        printf '%.3f' "$(echo "scale=3; $1 / $2" | bc)"
    else
        echo -
    fi
}

# openMenuOnce PID: opens the menu of the running plivok from its icon in the tray, which is its smallest
# window, and closes it again; fails when the menu did not come up.
openMenuOnce() {
    local icon id X Y WIDTH HEIGHT opened
    icon=$(for id in $(xdotool search --pid "$1"); do
        (eval "$(xdotool getwindowgeometry --shell "$id")" && echo "$((WIDTH * HEIGHT)) $X $Y $WIDTH $HEIGHT")
    done | sort -n | head -n 1)
    read -r _ X Y WIDTH HEIGHT <<<"$icon"
    xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2)) click 1
    sleep 1.5
    opened=$(xdotool search --onlyvisible --pid "$1" | wc -l)
    xdotool key Escape
    [ "$opened" -ge 2 ] || { echo "the menu did not open from the icon" >&2; return 1; }
}
