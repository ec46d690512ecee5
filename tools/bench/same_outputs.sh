#!/usr/bin/env bash
# Checks that a change kept nxproject's outputs byte for byte: runs an earlier and a later nxproject
# on every data packet of tests/data and on the benchmark's generated packets (show, show --json,
# convert to UTF-8 and to ANSI), and on project folders (project and project --json for every table:
# tests/data/project-sample and a copy of it with each generated cdsHAQ packet), and compares each
# output and exit status. Prints one line per difference and ends with 1 if there was any.
#   tools/bench/same_outputs.sh OLD_NXPROJECT NEW_NXPROJECT BENCH_TREE
# BENCH_TREE is a build tree with nxbench-packets (tools/bench/README.md, "Data packets").
set -euo pipefail
old=$(realpath "${1:?usage: same_outputs.sh OLD_NXPROJECT NEW_NXPROJECT BENCH_TREE}")
new=$(realpath "${2:?usage: same_outputs.sh OLD_NXPROJECT NEW_NXPROJECT BENCH_TREE}")
tree=$(realpath "${3:?usage: same_outputs.sh OLD_NXPROJECT NEW_NXPROJECT BENCH_TREE}")
source_dir=$(cd "$(dirname "$0")/../.." && pwd)
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

mkdir "$work/generated"
"$tree/tools/bench/nxbench-packets" generate "$work/generated" 200000 > /dev/null

differences=0
compared=0
# Runs both with the same arguments; OUT in the arguments stands for a file each writes.
compare() {
    local status_old=0 status_new=0
    "$old" "${@//OUT/$work/old.out}" > "$work/old.stdout" 2> "$work/old.stderr" || status_old=$?
    "$new" "${@//OUT/$work/new.out}" > "$work/new.stdout" 2> "$work/new.stderr" || status_new=$?
    compared=$((compared + 1))
    if [ "$status_old" != "$status_new" ] || ! cmp -s "$work/old.stdout" "$work/new.stdout" ||
        ! cmp -s <(sed "s|$work/old.out|OUT|g" "$work/old.stderr") <(sed "s|$work/new.out|OUT|g" "$work/new.stderr") ||
        { [ -e "$work/old.out" ] && ! cmp -s "$work/old.out" "$work/new.out"; }; then
        echo "differs: nxproject $*"
        differences=$((differences + 1))
    fi
    rm -f "$work/old.out" "$work/new.out"
}

mapfile -t packets < <(find "$source_dir/tests/data" "$work/generated" -name '*.xml' | sort)
for packet in "${packets[@]}"; do
    compare show "$packet"
    compare show "$packet" --json
    compare convert "$packet" --encoding utf8 -o OUT
    compare convert "$packet" --encoding ansi -o OUT
done

tables=$("$new" project "$source_dir/tests/data/project-sample" --table '?' 2>&1 | grep -o 'cds[A-Za-z0-9]*' | sort -u || true)
[ -n "$tables" ] || tables="cdsMembers cdsHAQ"
for generated in none HAQ.xml HAQDistinct.xml; do
    folder="$source_dir/tests/data/project-sample"
    if [ "$generated" != none ]; then
        folder="$work/project-$generated"
        cp -r "$source_dir/tests/data/project-sample" "$folder"
        cp "$work/generated/$generated" "$folder/HAQ.xml"
        cp "$work/generated/Members.xml" "$folder/Members.xml"
    fi
    for table in $tables; do
        compare project "$folder" --table "$table"
        compare project "$folder" --table "$table" --json
    done
done

echo "$compared outputs compared, $differences differ"
[ "$differences" -eq 0 ]
