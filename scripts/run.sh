#!/usr/bin/env bash
# Builds the program and runs it.
#  - Without NXMessages.ini beside the executable, writes one that points the program at the
#    simulated Norvex server on 127.0.0.1, and starts that server. An existing settings file is
#    never touched, and the program then talks to whatever server it names.
#  - Without a display, runs the program under a virtual X server and saves screenshots.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh

build="$root/build/run"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)"

program="$build/app/NXSXEServerMessages"
# The program keeps its settings beside itself: a build tree is a portable copy.
settings="$build/app/NXMessages.ini"
sim="$build/tools/norvex-sim/norvex-sim"
sim_port=10001
web_port=8080

pids=()
cleanup() {
    for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
    # Reaped here, so that the shell reports no "Terminated" for them.
    for pid in "${pids[@]}"; do wait "$pid" 2>/dev/null || true; done
    pids=()
}
# Ctrl-C is how the user ends a run: everything stops, quietly, with success.
stop() {
    trap - INT TERM
    cleanup
    echo
    exit 0
}
trap cleanup EXIT
trap stop INT TERM

if [ ! -e "$settings" ]; then
    # Readable by its owner only, as the program makes it: it holds the access code.
    (umask 077 && printf '[Server]\nHost=127.0.0.1\nPort=%s\n\n[Maker]\nURL=http://127.0.0.1:%s\n' \
        "$sim_port" "$web_port" >"$settings")
    echo "Wrote $settings: the program will connect to the simulated server on 127.0.0.1:$sim_port"
    echo "and ask it (as the maker's web server, port $web_port) for newer releases."
fi

host=$(sed -n 's/^[Hh][Oo][Ss][Tt][[:space:]]*=[[:space:]]*//p' "$settings" | head -n1 | tr -d '\r')
if [[ "$host" == 127.* || "$host" == localhost ]]; then
    if [ -x "$sim" ]; then
        source scripts/simulator.sh
        # Stops here, naming the port, when the server cannot listen (the port taken, for example).
        start_simulator "$sim" "$sim_port" "$web_port" || exit 1
        pids+=("$sim_pid")
        echo "Simulated Norvex server listening on 127.0.0.1:$sim_port (web side on $web_port)."
    else
        echo "The simulated Norvex server is not built; the program will keep trying to connect."
    fi
fi

if [ -z "${DISPLAY:-}" ]; then
    display=":$((90 + RANDOM % 9))"
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    pids+=($!)
    export DISPLAY="$display"
    sleep 1
    "$program" &
    pids+=($!)
    app=$!
    shots="$build/screenshots"
    mkdir -p "$shots"
    sleep 3
    import -window root "$shots/start-up.png"
    sleep 5
    # No tray on a bare X server: the program waits minimised; bring the window back to show it.
    if wid=$(xdotool search --sync --limit 1 --name "Norvex ServerMessages" 2>/dev/null); then
        xdotool windowmap "$wid" windowraise "$wid" 2>/dev/null || true
        sleep 1
    fi
    import -window root "$shots/main-window.png"
    echo "No display: the program runs under Xvfb on $DISPLAY."
    echo "Screenshots: $shots/start-up.png (splash) and $shots/main-window.png."
    echo "Press Ctrl-C to stop."
    wait "$app"
else
    "$program"
fi
