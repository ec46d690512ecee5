# What scripts/run.sh starts and how it ends; sourced, not run.

# The processes of the run (the simulated server, the virtual X server, the program).
run_pids=()

# run_track PID: stopped with the run.
run_track() {
    run_pids+=("$1")
}

# Stops every tracked process and reaps it, so that the shell reports no "Terminated" for them.
run_cleanup() {
    local pid
    for pid in "${run_pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    for pid in "${run_pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    run_pids=()
}

# Ctrl-C is how the user ends a run: everything stops, quietly, with success.
run_stop() {
    trap - INT TERM
    run_cleanup
    echo
    exit 0
}

# Sets the traps: an interrupt or a termination stops the run with status 0; any other end of the
# script stops what it started.
run_session_begin() {
    trap run_cleanup EXIT
    trap run_stop INT TERM
}

# run_write_settings FILE PORT WEB_PORT: the program's settings for the simulated server on
# 127.0.0.1:PORT, which also plays the maker's web server on WEB_PORT. Readable by its owner only,
# as the program makes the file: it holds the access code.
run_write_settings() {
    (umask 077 && printf '[Server]\nHost=127.0.0.1\nPort=%s\n\n[Maker]\nURL=http://127.0.0.1:%s\n' "$2" "$3" >"$1")
}
