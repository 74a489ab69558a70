#!/usr/bin/env bash
# The screen sessions hold when their first window manager ends at once, as one does that cannot open
# the display: another is started, and the program runs with one in place.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
stubs=$(mktemp -d)
trap 'rm -rf "$stubs"' EXIT
real=$(command -v openbox)
cat >"$stubs/openbox" <<STUB
#!/usr/bin/env bash
if mkdir "$stubs/refused" 2>/dev/null; then
    echo "Openbox-Message: Failed to open the display from the DISPLAY environment variable." >&2
    exit 1
fi
exec "$real" "\$@"
STUB
chmod +x "$stubs/openbox"
# shellcheck disable=SC2016 # expanded by the inner shell
PATH="$stubs:$PATH" "$here/session.sh" sh -c \
    'test -d "$0/refused" && xprop -root _NET_SUPPORTING_WM_CHECK | grep -q "window id # 0x"' "$stubs"
