#!/usr/bin/env bash
# The program under a telegram flood, beside the smallest Qt client that takes the bytes two at a
# time: the simulated server writes valid telegrams (function Status, which no power-off setting
# matches) at the given rate and holds back what a client does not take. For each it reports the
# rate it sustained (bytes the server could hand over, per second) and its resident memory every
# tenth of the run; for the program also how often it logged that it was behind.
# Usage: tools/bench/flood.sh [build dir] [seconds] [bytes per second]
#        (defaults: build/bench, 300, 10000000)
# The program talks only to the simulator on loopback (server and maker's site) and gets a
# system-bus address that leads nowhere, so nothing can be powered off.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/bench}
seconds=${2:-300}
rate=${3:-10000000}
program="$build/app/NXSXEServerMessages"
sim="$build/tools/norvex-sim/norvex-sim"
client="$build/tools/bench/bench-flood-client"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    exec 3>&- || true
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

# The simulator reads its commands from a FIFO kept open here, so that the flood can be stopped and counted.
mkfifo "$work/sim.in"
exec 3<>"$work/sim.in"
"$sim" --port 0 --http-port 0 <"$work/sim.in" >"$work/sim.log" &
pids+=($!)
for _ in $(seq 50); do grep -q '^web server' "$work/sim.log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/sim.log")
web=$(sed -n 's/^web server on \(.*\)$/\1/p' "$work/sim.log")

rss() { awk '/^VmRSS/ {print $2}' /proc/"$1"/status; }
# Runs the flood for the given seconds against process $1, sampling its memory; prints the rate.
measure() {
    local pid=$1 label=$2 step=$((seconds / 10 > 0 ? seconds / 10 : 1)) samples=""
    local before
    before=$(grep -c 'flood off' "$work/sim.log" || true)
    echo "flood $rate" >&3
    for ((t = 0; t < seconds; t += step)); do
        samples+=" $(rss "$pid")"
        sleep "$step"
    done
    samples+=" $(rss "$pid")"
    echo "flood off" >&3
    for _ in $(seq 50); do
        [ "$(grep -c 'flood off' "$work/sim.log" || true)" -gt "$before" ] && break
        sleep 0.1
    done
    local written
    written=$(grep 'flood off' "$work/sim.log" | tail -1 | sed -n 's/^flood off: \([0-9]*\) bytes written.*/\1/p')
    awk -v w="$written" -v s="$seconds" -v r="$rate" -v l="$label" -v m="$samples" 'BEGIN {
        printf "%s: flood of %.1f MB/s for %d s: sustained %.2f MB/s (%.0f telegrams/s); RSS KiB every %d s:%s\n",
            l, r / 1e6, s, w / s / 1e6, w / s / 2, (s / 10 > 0 ? int(s / 10) : 1), m }'
}

cp "$program" "$work/"
printf '[Server]\nHost=127.0.0.1\nPort=%s\n[Maker]\nURL=%s\n' "$port" "$web" >"$work/NXMessages.ini"
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=offscreen QT_LOGGING_RULES=norvex.info=true \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" HOME="$work" XDG_RUNTIME_DIR="$work" \
    "$work/NXSXEServerMessages" 2>"$work/program.log" &
app=$!
pids+=($app)
for _ in $(seq 150); do grep -q ClientConnected "$work/program.log" && break; sleep 0.1; done
grep -q ClientConnected "$work/program.log" || { echo "the program did not connect"; exit 1; }
sleep 1
measure "$app" "program"
echo "program: logged $(grep -c 'telegrams arrive faster than they are handled' "$work/program.log" || true)" \
    "time(s) that it was behind; still running: $(kill -0 "$app" 2>/dev/null && echo yes || echo no)"
kill "$app"

"$client" "$port" $((seconds + 5)) >"$work/client.log" &
pids+=($!)
sleep 1
measure "${pids[-1]}" "minimal Qt client"
