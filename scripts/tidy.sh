#!/usr/bin/env bash
# Runs the checks of .clang-tidy over the libraries that hold the program's threads, sockets and
# files (platform/, serverlink/, remote/), with the compile commands of a configured build tree
# (build/asan by default). The whole tree would take about 4 s a file, some 10 minutes on two
# cores; these folders take about a minute and a half.
set -euo pipefail
cd "$(dirname "$0")/.."

build=${1:-build/asan}
jobs=$(nproc)
files=$(git ls-files 'platform/*.cpp' 'serverlink/*.cpp' 'remote/*.cpp')
# shellcheck disable=SC2086
run-clang-tidy-14 -quiet -p "$build" -j "$jobs" $files
