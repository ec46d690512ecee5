#!/usr/bin/env bash
# Idle cost of the connected program: CPU time and voluntary context switches (wake-ups) per
# second over a quiet period, with the simulated server sending nothing.
# Usage: tools/bench/idle_cost.sh [build dir] [seconds]   (defaults: build/bench, 60)
# The program gets a system-bus address that leads nowhere, so a telegram could never power
# anything off; none is sent anyway.
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/bench}
seconds=${2:-60}
program="$build/app/NXSXEServerMessages"
sim="$build/tools/norvex-sim/norvex-sim"
work=$(mktemp -d)
pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    rm -rf "$work"
}
trap cleanup EXIT INT TERM

"$sim" --port 0 --http-port 0 </dev/null >"$work/sim.log" &
pids+=($!)
for _ in $(seq 50); do grep -q '^web server on' "$work/sim.log" && break; sleep 0.1; done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$work/sim.log")
web=$(sed -n 's/^web server on \(http:.*\)$/\1/p' "$work/sim.log")

cp "$program" "$work/"
# The maker's site on the simulator too: the built-in one is an outside host name.
printf '[Server]\nHost=127.0.0.1\nPort=%s\n[Maker]\nURL=%s\n' "$port" "$web" >"$work/NXMessages.ini"
env -u DBUS_SESSION_BUS_ADDRESS QT_QPA_PLATFORM=${IDLE_QPA:-offscreen} QT_LOGGING_RULES=norvex.info=true \
    DBUS_SYSTEM_BUS_ADDRESS="unix:path=$work/no-bus" HOME="$work" \
    "$work/NXSXEServerMessages" 2>"$work/program.log" &
app=$!
pids+=($app)
for _ in $(seq 150); do grep -q ClientConnected "$work/program.log" && break; sleep 0.1; done
grep -q ClientConnected "$work/program.log" || { echo "the program did not connect"; exit 1; }
sleep 2

# Run time of every thread in nanoseconds (schedstat), far finer than the 10 ms ticks of /proc/<pid>/stat.
cpu_ns() { cat /proc/"$app"/task/*/schedstat | awk '{s += $1} END {printf "%d", s}'; }
wakeups() { cat /proc/"$app"/task/*/status | awk '/^voluntary_ctxt_switches/ {s += $2} END {print s}'; }
t0=$(cpu_ns); w0=$(wakeups)
sleep "$seconds"
t1=$(cpu_ns); w1=$(wakeups)
threads=$(ls /proc/"$app"/task | wc -l)
awk -v t="$((t1 - t0))" -v s="$seconds" -v w="$((w1 - w0))" -v n="$threads" 'BEGIN {
    printf "idle over %d s, connected, %d threads: CPU %.3f %% of one core, %.1f voluntary context switches/s\n",
        s, n, 100 * t / 1e9 / s, w / s }'
