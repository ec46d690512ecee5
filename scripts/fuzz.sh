#!/usr/bin/env bash
# Builds the libFuzzer targets with clang under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs each for a chosen time on its seed corpora. New inputs that reach new code are kept in
# build/fuzz/corpus/<target>; a crash is saved as build/fuzz/artifacts/<target>-crash-<hash> and stops
# the run.
#
#   scripts/fuzz.sh [seconds per target (default 60)] [target ...]   (default: every target)
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-60}
shift || true
build=build/fuzz

scripts/setup.sh clang libclang-rt-14-dev
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DNX_BUILD_GUI=OFF -DNX_SANITIZE=address,undefined -DNX_FUZZ=ON >/dev/null

targets=("$@")
if [ ${#targets[@]} -eq 0 ]; then
    for seeds in "$build"/tests/fuzz/*.seeds; do
        targets+=("$(basename "$seeds" .seeds)")
    done
fi

export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1"
export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1"
mkdir -p "$build/artifacts"
for target in "${targets[@]}"; do
    cmake --build "$build" --target "$target" -j2
    mkdir -p "$build/corpus/$target"
    mapfile -t seeds <"$build/tests/fuzz/$target.seeds"
    echo "== $target for $seconds s"
    "$build/tests/fuzz/$target" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=4096 \
        -artifact_prefix="$build/artifacts/$target-" -print_final_stats=1 \
        "$build/corpus/$target" "${seeds[@]}"
done
