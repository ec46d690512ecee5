# Starting the simulated Norvex server for scripts/run.sh; sourced, not run.

# start_simulator SIM PORT WEB_PORT: starts the simulated server in the background, its output
# shown as it comes, and waits until it listens on both ports. Sets sim_pid. When the server
# ends or stays silent for ten seconds (a port taken, for example), stops it and fails with a
# message that names the ports.
start_simulator() {
    local sim=$1 port=$2 web_port=$3
    local output
    output=$(mktemp)
    "$sim" --port "$port" --http-port "$web_port" </dev/null > >(tee "$output") 2>&1 &
    sim_pid=$!
    for _ in $(seq 100); do
        if grep -q '^web server on ' "$output"; then
            rm -f "$output"
            return 0
        fi
        kill -0 "$sim_pid" 2>/dev/null || break
        sleep 0.1
    done
    kill "$sim_pid" 2>/dev/null || true
    local said
    said=$(grep -m1 . "$output" || true)
    rm -f "$output"
    echo "error: the simulated Norvex server did not start listening on 127.0.0.1:$port (web side 127.0.0.1:$web_port)${said:+: $said}" >&2
    return 1
}
