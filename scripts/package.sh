#!/usr/bin/env bash
# Builds the Debian package of the program and nxproject: build/package/nxmessages_<version>_<arch>.deb,
# which installs with `apt install ./build/package/nxmessages_*.deb`.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/setup.sh lintian

build=build/package
# Only the installed programs are built: the package needs neither the tests nor the tools.
# Debian's hardening flags, all of them (fortified functions, read-only relocations, bind now), as
# dpkg-buildflags gives them to a package that asks for every one.
export DEB_BUILD_MAINT_OPTIONS=hardening=+all
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DNX_BUILD_TESTS=OFF -DCMAKE_INSTALL_PREFIX=/usr \
    -DCMAKE_SKIP_INSTALL_ALL_DEPENDENCY=ON "${launcher[@]}" \
    -DCMAKE_CXX_FLAGS="$(dpkg-buildflags --get CPPFLAGS) $(dpkg-buildflags --get CXXFLAGS)" \
    -DCMAKE_EXE_LINKER_FLAGS="$(dpkg-buildflags --get LDFLAGS)" >/dev/null
cmake --build "$build" --target NXSXEServerMessages nxproject nx_compressed_docs -j"$(nproc)"
(cd "$build" && cpack -G DEB)
deb=$(ls "$build"/nxmessages_*.deb)
echo "$deb"
# Debian's own checks of the package: an error stops here; the warnings that remain are explained in
# the README ("Installing, autostart and the Debian package").
lintian --fail-on error "$deb"
