#!/usr/bin/env bash
# Builds the Debian package of the program and nxproject: build/package/nxmessages_<version>_<arch>.deb,
# which installs with `apt install ./build/package/nxmessages_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh

build=build/package
# Only the installed programs are built: the package needs neither the tests nor the tools.
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNX_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON >/dev/null
cmake --build "$build" --target NXSXEServerMessages nxproject -j"$(nproc)"
(cd "$build" && cpack -G DEB)
ls "$build"/nxmessages_*.deb
