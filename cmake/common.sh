# Shared by ./check and ./run: packages, compiler cache and job count.
set -euo pipefail
root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
"$root/packaging/ensure-packages"
export CCACHE_BASEDIR="$root"
export CCACHE_SLOPPINESS="pch_defines,time_macros,include_file_mtime,include_file_ctime"
export CCACHE_NOHASHDIR=1
jobs=${PLIVOK_JOBS:-$(nproc)}

# Configuring again each time is cheap, and it finds folders that a pull has added.
configure() {
    cmake --preset "$1" >/dev/null
}
