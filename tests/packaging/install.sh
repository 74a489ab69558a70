#!/usr/bin/env bash
# What `cmake --install` leaves under a prefix: the bundle, the bin link, the launcher entry and the icon,
# and nothing of the stand-ins; an entry that names the installed program however odd the prefix; and, for
# a live install, the desktop's own tools finding Plivok as the handler of vesmarick: links.
#   tests/packaging/install.sh BUILD
set -euo pipefail
build=${1:?the build folder}
scratch=$(mktemp -d "${TMPDIR:-/tmp}/packaging-XXXXXX")
trap 'rm -rf "$scratch"' EXIT
failures=0

fail() {
    echo "FAIL: $*" >&2
    failures=$((failures + 1))
}

# install DESTDIR PREFIX: a quiet install; DESTDIR may be empty.
install() {
    DESTDIR=$1 cmake --install "$build" --prefix "$2" >"$scratch/install.log" 2>&1 ||
        { cat "$scratch/install.log" >&2; exit 1; }
}

entry=share/applications/pl.vesmarick.Plivok.desktop

# A package's staged install: exactly these files, and no cache made for a system it is not on.
install "$scratch/stage" /usr/local
listed=$(cd "$scratch/stage/usr/local" && find . \( -type f -o -type l \) | sort)
expected='./bin/plivok
./lib/plivok/Plivok.app/plivok
./lib/plivok/Plivok.app/plivok-media
./lib/plivok/Plivok.app/plivok.svg
./lib/plivok/Plivok.app/version
./share/applications/pl.vesmarick.Plivok.desktop
./share/icons/hicolor/scalable/apps/pl.vesmarick.Plivok.svg'
[ "$listed" = "$expected" ] || fail "installed files differ:"$'\n'"$listed"
root=$scratch/stage/usr/local
[ "$(readlink "$root/bin/plivok")" = ../lib/plivok/Plivok.app/plivok ] || fail "bin/plivok is not a link into the bundle"
[ -x "$root/bin/plivok" ] || fail "bin/plivok does not lead to a program"
grep -qx 'identifier=pl.vesmarick.mac' "$root/lib/plivok/Plivok.app/version" || fail "the version file names no bundle"
# Bare where it needs no quotes: the generic xdg-open runs the first word as it stands.
grep -qx 'Exec=/usr/local/lib/plivok/Plivok.app/plivok %u' "$root/$entry" || fail "Exec: $(grep ^Exec "$root/$entry")"
grep -qx 'MimeType=x-scheme-handler/vesmarick;' "$root/$entry" || fail "the entry does not take vesmarick: links"
desktop-file-validate "$root/$entry" || fail "the entry is not valid"
[ ! -e "$root/share/applications/mimeinfo.cache" ] || fail "a staged install made the handler cache"
rm -rf "$scratch/stage"

# A prefix with a space, a percent sign and a dollar: one quoted word, with the percent doubled and the
# backslash before the dollar escaped once more as the value's own.
install "$scratch/odd" '/opt/Plivok 100% $HOME'
odd_entry="$scratch/odd/opt/Plivok 100% \$HOME/$entry"
grep -qxF 'Exec="/opt/Plivok 100%% \\$HOME/lib/plivok/Plivok.app/plivok" %u' "$odd_entry" ||
    fail "odd Exec: $(grep ^Exec "$odd_entry")"
desktop-file-validate "$odd_entry" || fail "the entry for an odd prefix is not valid"
rm -rf "$scratch/odd"

# The owner's own prefix, live: the handler cache is made, and xdg-mime finds the entry through it.
home=$scratch/home
install '' "$home/.local"
grep -q '^x-scheme-handler/vesmarick=pl.vesmarick.Plivok.desktop;' "$home/.local/share/applications/mimeinfo.cache" ||
    fail "the handler cache does not name the entry"
mkdir -p "$scratch/config" "$scratch/none"
found=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION -u KDE_FULL_SESSION -u GNOME_DESKTOP_SESSION_ID \
    HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_DATA_DIRS="$scratch/none" \
    XDG_CONFIG_HOME="$scratch/config" XDG_CONFIG_DIRS="$scratch/none" \
    xdg-mime query default x-scheme-handler/vesmarick)
[ "$found" = pl.vesmarick.Plivok.desktop ] || fail "xdg-mime gives '$found'"

[ "$failures" -eq 0 ]
