#!/usr/bin/env bash
# scripts/run.sh's start of the simulated server: it returns once the server listens, and fails
# with a message naming the port when the server cannot listen there.
# Arguments: the simulator, the source root.
set -uo pipefail
sim=$1
source "$2/scripts/simulator.sh"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
started=()
trap 'for pid in "${started[@]}"; do kill "$pid" 2>/dev/null; done' EXIT

# A free port: the server listens by the time the start returns.
if start_simulator "$sim" 0 0 >/dev/null 2>&1; then
    started+=("$sim_pid")
    kill -0 "$sim_pid" 2>/dev/null || fail "the simulator ended after a start that succeeded"
else
    fail "the start on a free port failed"
fi

# A port taken by another server: the start fails and names the port.
held=$(mktemp)
"$sim" --port 0 --http-port 0 </dev/null >"$held" 2>&1 &
started+=("$!")
for _ in $(seq 100); do
    grep -q '^web server on ' "$held" && break
    sleep 0.1
done
port=$(sed -n 's/^listening on 127\.0\.0\.1:\([0-9]*\)$/\1/p' "$held")
rm -f "$held"
if [ -z "$port" ]; then
    fail "the port-holding simulator did not start"
else
    errors=$(mktemp)
    if start_simulator "$sim" "$port" 0 >/dev/null 2>"$errors"; then
        started+=("$sim_pid")
        fail "the start on the taken port $port reported success"
    fi
    grep -q "did not start listening on 127.0.0.1:$port" "$errors" ||
        fail "the message does not name port $port: $(cat "$errors")"
    kill -0 "$sim_pid" 2>/dev/null && fail "the failed simulator was left running"
    rm -f "$errors"
fi

[ "$failures" -eq 0 ] && echo "PASS: simulator start waits and reports a taken port"
exit $((failures > 0))
