# Shared by ./check and ./run: packages, compiler cache and job count.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/packaging/ensure-packages"
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
# One job a core, but no more than the memory holds: a sanitized compile of the larger files takes
# well over a gigabyte, and a compiler that the kernel kills for memory leaves no word of why.
if [ -z "${PLIVOK_JOBS:-}" ]; then
    jobs=$(nproc)
    quota=$(cat /sys/fs/cgroup/cpu.max 2>/dev/null || true)
    if [[ "$quota" =~ ^([0-9]+)\ ([0-9]+)$ ]]; then
        cores=$(( (BASH_REMATCH[1] + BASH_REMATCH[2] - 1) / BASH_REMATCH[2] ))
        [ "$cores" -lt "$jobs" ] && jobs=$cores
    fi
    available=$(awk '/^MemAvailable:/ { print int($2 / 1024) }' /proc/meminfo 2>/dev/null || echo 0)
    if [ "${available:-0}" -gt 0 ]; then
        fits=$(( available / 1800 ))
        [ "$fits" -lt 1 ] && fits=1
        [ "$fits" -lt "$jobs" ] && jobs=$fits
    fi
else
    jobs=$PLIVOK_JOBS
fi

# Configuring again each time is cheap, and it finds folders that a pull has added.
configure() {
    cmake --preset "$1" >/dev/null
}
