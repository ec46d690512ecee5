#!/usr/bin/env bash
# Installs what building, running and testing need, from Debian's packages.
# Skips the package-list update when everything is there already, so a repeated run is quick.
# Further packages that one script alone needs are given as arguments.
set -euo pipefail

packages=(
    cmake g++ ninja-build pkg-config clang-format-14 clang-tidy-14
    qt6-base-dev qt6-base-dev-tools qt6-svg-dev qt6-httpserver-dev
    libpugixml-dev
    qt6-translations-l10n libxcb1-dev dpkg-dev
    libgl-dev
    xvfb xauth x11-utils imagemagick xdotool
    dbus dbus-daemon
    fonts-dejavu-core fonts-liberation
    "$@"
)

missing=()
for p in "${packages[@]}"; do
    dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
    exit 0
fi

SUDO=""
if [ "$(id -u)" -ne 0 ]; then
    SUDO="sudo"
fi
echo "Installing: ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
$SUDO apt-get update -qq
$SUDO apt-get install -y -qq --no-install-recommends "${missing[@]}" >/dev/null
