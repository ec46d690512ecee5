#!/usr/bin/env bash
# Formats every C++ source of the tree as .clang-format says; with --check, only reports and fails
# when a file is not formatted.
set -euo pipefail
cd "$(dirname "$0")/.."
format=clang-format-14
mapfile -t files < <(git ls-files '*.cpp' '*.h')
if [ "${1:-}" = "--check" ]; then
    "$format" --dry-run -Werror "${files[@]}"
else
    "$format" -i "${files[@]}"
fi
