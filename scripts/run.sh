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

source scripts/runsession.sh
run_session_begin

if [ ! -e "$settings" ]; then
    run_write_settings "$settings" "$sim_port" "$web_port"
    echo "Wrote $settings: the program will connect to the simulated server on 127.0.0.1:$sim_port"
    echo "and ask it (as the maker's web server, port $web_port) for newer releases."
fi

host=$(sed -n 's/^[Hh][Oo][Ss][Tt][[:space:]]*=[[:space:]]*//p' "$settings" | head -n1 | tr -d '\r')
if [[ "$host" == 127.* || "$host" == localhost ]]; then
    if [ -x "$sim" ]; then
        source scripts/simulator.sh
        # Stops here, naming the port, when the server cannot listen (the port taken, for example).
        start_simulator "$sim" "$sim_port" "$web_port" || exit 1
        run_track "$sim_pid"
        echo "Simulated Norvex server listening on 127.0.0.1:$sim_port (web side on $web_port)."
    else
        echo "The simulated Norvex server is not built; the program will keep trying to connect."
    fi
fi

if [ -z "${DISPLAY:-}" ]; then
    display=":$((90 + RANDOM % 9))"
    Xvfb "$display" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
    run_track $!
    export DISPLAY="$display"
    sleep 1
    "$program" &
    run_track $!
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
