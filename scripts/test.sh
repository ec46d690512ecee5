#!/usr/bin/env bash
# Builds and runs every test:
#  1. checks that every source is formatted;
#  2. the whole program and its tests under AddressSanitizer and UndefinedBehaviorSanitizer;
#  3. the checks of .clang-tidy over the platform, server link and remote-method libraries;
#  4. the widget-free libraries alone (no widgets may creep in) with their tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh

jobs=$(nproc)
# Reuse earlier compiles where ccache is installed; a clean machine builds without it.
launcher=()
if command -v ccache >/dev/null; then
    launcher=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache)
fi
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
# Qt and glib come uninstrumented from Debian: what they allocate and free in their own threads
# (QNetworkAccessManager's HTTP thread) is their business; our code's accesses are all still checked.
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:ignore_noninstrumented_modules=1:suppressions=$root/scripts/tsan.supp"

echo "== Formatting"
scripts/format.sh --check

echo "== Build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNX_SANITIZE=address,undefined "${launcher[@]}" >/dev/null
cmake --build build/asan -j"$jobs"

echo "== clang-tidy"
scripts/tidy.sh build/asan

echo "== Build the widget-free libraries alone with ThreadSanitizer"
cmake -S . -B build/tsan-core -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNX_BUILD_GUI=OFF -DNX_SANITIZE=thread "${launcher[@]}" >/dev/null
cmake --build build/tsan-core -j"$jobs"

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build/asan --output-on-failure -j"$jobs"

echo "== Widget-free tests under ThreadSanitizer"
ctest --test-dir build/tsan-core --output-on-failure -j"$jobs"
