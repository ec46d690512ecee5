#!/usr/bin/env bash
# Builds and runs every test:
#  1. the whole program and its tests under AddressSanitizer and UndefinedBehaviorSanitizer;
#  2. the core library alone (no widgets may creep in) with its tests under ThreadSanitizer.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

scripts/setup.sh

jobs=$(nproc)
export QT_QPA_PLATFORM=offscreen
export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:strict_string_checks=1:detect_stack_use_after_return=1"
export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp:print_suppressions=0"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1:suppressions=$root/scripts/tsan.supp"

echo "== Build with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build/asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNX_SANITIZE=address,undefined >/dev/null
cmake --build build/asan -j"$jobs"

echo "== Build the core library alone with ThreadSanitizer"
cmake -S . -B build/tsan-core -G Ninja -DCMAKE_BUILD_TYPE=Debug -DNX_BUILD_GUI=OFF -DNX_SANITIZE=thread >/dev/null
cmake --build build/tsan-core -j"$jobs"

echo "== Tests under AddressSanitizer and UndefinedBehaviorSanitizer"
ctest --test-dir build/asan --output-on-failure -j"$jobs"

echo "== Core tests under ThreadSanitizer"
ctest --test-dir build/tsan-core --output-on-failure -j"$jobs"
