#!/usr/bin/env bash
# Checks the Debian package with lintian, installs it with apt, starts the installed program under a
# virtual X server as a user would, checks where it keeps its settings, that a second start ends and
# that nxproject keeps its projects in the user's data folder, then removes the package (the
# autostart entry, a conffile, stays), purges it and checks that nothing of it is left. Run as root
# on a Debian 12 machine:
#   packaging/verify-deb.sh build/package/nxmessages_3.0.2_amd64.deb
# The program gets no system bus (so no logind: nothing can power the machine off), and a
# server and web address on loopback where nothing listens.
set -euo pipefail
deb=$(realpath "$1")

step() { echo "== $*"; }
fail() {
    echo "FAIL: $*" >&2
    exit 1
}

step "lintian $deb"
command -v lintian >/dev/null || DEBIAN_FRONTEND=noninteractive apt-get install -y -qq --no-install-recommends lintian >/dev/null
lintian --fail-on error "$deb" | sed 's/^/   /' || fail "lintian found errors"
# Exactly what the package says of itself.
dpkg-deb --ctrl-tarfile "$deb" | tar -xO ./conffiles | grep -qx /etc/xdg/autostart/nxmessages.desktop ||
    fail "the autostart entry is not a conffile"

step "apt install $deb"
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "$deb" >/dev/null
for file in /usr/bin/NXSXEServerMessages /usr/bin/nxmessages /usr/bin/nxproject \
    /usr/share/applications/nxmessages.desktop /usr/share/icons/hicolor/scalable/apps/nxmessages.svg \
    /etc/xdg/autostart/nxmessages.desktop /usr/share/man/man1/nxmessages.1.gz /usr/share/man/man1/nxproject.1.gz \
    /usr/share/man/man1/NXSXEServerMessages.1.gz /usr/share/doc/nxmessages/copyright /usr/share/doc/nxmessages/changelog.gz; do
    [ -e "$file" ] || fail "$file is not installed"
    echo "   $file"
done
desktop-file-validate /usr/share/applications/nxmessages.desktop 2>/dev/null || true
NXSXEServerMessages --version

scratch=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$scratch"
}
trap cleanup EXIT
home="$scratch/home"
mkdir -p "$home" "$scratch/runtime"
chmod 700 "$scratch/runtime"
Xvfb :71 -nolisten tcp -screen 0 1024x768x24 >/dev/null 2>&1 &
pids+=($!)
sleep 1
run() {
    env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY=:71 QT_QPA_PLATFORM=xcb XDG_RUNTIME_DIR="$scratch/runtime" \
        DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-system-bus" \
        DBUS_SESSION_BUS_ADDRESS="unix:path=$scratch/no-session-bus" "$@"
}
# The settings the user would type in the window: a server on loopback where nothing listens; the
# maker's web server on loopback too, so that the update check leaves the machine neither.
mkdir -p "$home/.config/norvex"
printf '[Server]\nHost=127.0.0.1\nPort=9\n[Maker]\nURL=http://127.0.0.1:9\n' >"$home/.config/norvex/NXMessages.ini"
chmod 600 "$home/.config/norvex/NXMessages.ini"

step "start the installed program (as from the launcher)"
run NXSXEServerMessages 2>"$scratch/log" &
pids+=($!)
program=$!
sleep 8
kill -0 "$program" 2>/dev/null || fail "the program ended: $(cat "$scratch/log")"
grep -q "Settings in $home/.config/norvex/NXMessages.ini" "$scratch/log" || fail "settings not in the user's folder"
[ -d "$home/.cache/norvex" ] || fail "no cache folder"
[ ! -e /usr/bin/NXMessages.ini ] || fail "settings written beside the installed program"
sed 's/^/   /' "$scratch/log"

step "a second start shows the first and ends"
run NXSXEServerMessages 2>"$scratch/second" || fail "the second start failed: $(cat "$scratch/second")"
grep -q "Already running" "$scratch/second" || fail "the second start did not find the first"
kill -0 "$program" 2>/dev/null || fail "the first instance ended"
sed 's/^/   /' "$scratch/second"
kill "$program"
wait "$program" 2>/dev/null || true

step "without a display: a message that says so, and status 1"
status=0
env -i PATH=/usr/bin:/bin HOME="$home" XDG_RUNTIME_DIR="$scratch/runtime" \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$scratch/no-system-bus" NXSXEServerMessages 2>"$scratch/nodisplay" || status=$?
[ "$status" -eq 1 ] || fail "without a display the program ended with status $status: $(cat "$scratch/nodisplay")"
grep -q "needs a graphical session" "$scratch/nodisplay" || fail "no message without a display: $(cat "$scratch/nodisplay")"
sed 's/^/   /' "$scratch/nodisplay"

step "nxproject keeps its projects in the user's data folder"
printf '[DataSnap]\nTCPHost=127.0.0.1\nTCPPort=9\n' >"$home/.config/norvex/nxs.ini"
run nxproject pull Demo 2>"$scratch/pull" && fail "a pull from a port where nothing listens succeeded"
sed 's/^/   /' "$scratch/pull"
ls "$home/.local/share/norvex/LocalDir/Demo/LogList/"LoglistSync*.txt >/dev/null 2>&1 ||
    fail "the failed pull was not logged in $home/.local/share/norvex/LocalDir/Demo/LogList"
[ ! -e /usr/bin/LocalDir ] || fail "LocalDir made beside the installed nxproject"

step "apt remove nxmessages"
files=$(dpkg -L nxmessages | grep -v '^/\.$')
DEBIAN_FRONTEND=noninteractive apt-get remove -y -qq nxmessages >/dev/null
for file in /usr/bin/NXSXEServerMessages /usr/bin/nxmessages /usr/bin/nxproject \
    /usr/share/applications/nxmessages.desktop /usr/share/man/man1/nxmessages.1.gz; do
    [ ! -e "$file" ] || fail "$file is left after removal"
done
# Removed, not purged: the conffile stays, as a user may have changed it.
[ -e /etc/xdg/autostart/nxmessages.desktop ] || fail "apt remove took the conffile too"
dpkg -s nxmessages 2>/dev/null | grep -q '^Status: deinstall ok config-files' ||
    fail "the package is not left with its configuration only"

step "apt purge nxmessages"
DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq nxmessages >/dev/null
dpkg -s nxmessages >/dev/null 2>&1 && fail "the package is still known to dpkg after purge"
# Every file and folder the package had, unless another package shares it.
while read -r path; do
    [ -e "$path" ] || continue
    [ -d "$path" ] && [ -n "$(dpkg -S "$path" 2>/dev/null)" ] && continue
    [ -d "$path" ] && [ -n "$(ls -A "$path")" ] && continue
    fail "$path is left after purge"
done <<<"$files"
[ ! -e /etc/xdg/autostart/nxmessages.desktop ] || fail "the autostart entry is left after purge"
echo "PASS: lintian without errors; installed, started as installed with its settings in the user's folders, removed and purged cleanly"
