#!/usr/bin/env bash
# A settings file of 50 MB: a portable nxproject with a Functions.ini of one section of 2 million
# keys beside it loads an empty project, which reads the function texts (16 keys that the file does
# not hold, so every look-up goes through the whole section). Reports the time and the peak memory.
# Usage: tools/bench/large_settings.sh [build dir] [MB]   (defaults: build/bench, 50)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=${1:-build/bench}
megabytes=${2:-50}
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT INT TERM
cp "$build/cli/nxproject" "$work/"
mkdir "$work/project"
python3 - "$work/Functions.ini" "$megabytes" <<'PY'
import sys
path, megabytes = sys.argv[1], int(sys.argv[2])
with open(path, "w") as f:
    f.write("[FunctionText]\n")
    i = 0
    while f.tell() < megabytes * 1024 * 1024:
        f.write("Key%d=Some text value %d\n" % (i, i))
        i += 1
PY
/usr/bin/time -f "Functions.ini of $(du -m "$work/Functions.ini" | cut -f1) MB: %e s, %M KiB peak" \
    "$work/nxproject" project "$work/project" --table cdsMembers >/dev/null
