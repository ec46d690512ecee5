#!/usr/bin/env bash
# `cmake --install BUILD --prefix DIR` keeps every file under DIR; the autostart entry goes to
# DIR/etc/xdg/autostart (only the prefix /usr puts it in /etc, which a test does not touch).
# Argument: the build tree.
set -euo pipefail
build=$1
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT

cmake --install "$build" --prefix "$prefix" >/dev/null
outside=$(grep -v "^$prefix/" "$build/install_manifest.txt" || true)
if [ -n "$outside" ]; then
    echo "FAIL: installed outside $prefix:"
    echo "$outside"
    exit 1
fi
for file in bin/NXSXEServerMessages bin/nxmessages bin/nxproject etc/xdg/autostart/nxmessages.desktop \
    share/applications/nxmessages.desktop share/man/man1/nxmessages.1.gz share/man/man1/NXSXEServerMessages.1.gz \
    share/doc/nxmessages/copyright share/doc/nxmessages/changelog.gz; do
    if [ ! -e "$prefix/$file" ]; then
        echo "FAIL: $file is not under $prefix"
        exit 1
    fi
done
echo "PASS: every file under $prefix"
