#!/usr/bin/env bash
# Redraws the README's pictures of the main window (docs/screenshots) under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh
build="$root/build/run"
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DNX_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target nx-screenshots

mkdir -p docs/screenshots
if [ -z "${DISPLAY:-}" ]; then
    exec xvfb-run -a -s "-screen 0 1024x768x24" "$build/tools/screenshots/nx-screenshots" docs/screenshots
fi
exec "$build/tools/screenshots/nx-screenshots" docs/screenshots
