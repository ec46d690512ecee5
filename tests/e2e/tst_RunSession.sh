#!/usr/bin/env bash
# scripts/run.sh's session: the settings file it writes is its owner's only and keeps the program on
# loopback; a Ctrl-C stops everything it started, quietly, with status 0.
# Argument: the source root.
set -uo pipefail
root=$1
source "$root/scripts/runsession.sh"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

# The settings file.
run_write_settings "$work/NXMessages.ini" 10001 8080
[ "$(stat -c %a "$work/NXMessages.ini")" = 600 ] || fail "the settings file is $(stat -c %a "$work/NXMessages.ini"), not 600"
grep -qx 'Host=127.0.0.1' "$work/NXMessages.ini" || fail "the server is not on loopback"
grep -qx 'URL=http://127.0.0.1:8080' "$work/NXMessages.ini" || fail "the maker's site is not on loopback"

# A run that waits for its program, as run.sh does under Xvfb; Ctrl-C goes to its whole process
# group, as a terminal sends it.
cat >"$work/run.sh" <<SCRIPT
set -euo pipefail
source "$root/scripts/runsession.sh"
run_session_begin
sleep 300 &
run_track \$!
echo \$! >"$work/helper"
sleep 300 &
run_track \$!
app=\$!
echo \$app >"$work/app"
wait "\$app"
SCRIPT
set -m
bash "$work/run.sh" >"$work/out" 2>"$work/err" &
run=$!
set +m
for _ in $(seq 100); do
    [ -s "$work/app" ] && break
    sleep 0.05
done
kill -INT -- -"$run"
wait "$run"
status=$?
[ "$status" -eq 0 ] || fail "Ctrl-C ended the run with status $status"
[ ! -s "$work/err" ] || fail "Ctrl-C was not quiet: $(cat "$work/err")"
for pid in $(cat "$work/helper" "$work/app"); do
    if kill -0 "$pid" 2>/dev/null; then
        fail "process $pid was left running"
        kill "$pid"
    fi
done

[ "$failures" -eq 0 ] && echo "PASS: settings for the owner only, on loopback; Ctrl-C stops everything with status 0"
exit $((failures > 0))
