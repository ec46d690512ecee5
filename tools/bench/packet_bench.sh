#!/usr/bin/env bash
# The data-packet benchmark, every figure from one run on the same files: generates a cdsHAQ packet
# of 200,000 actions and a cdsMembers packet with the program's own layouts, then times a bare pugixml
# parse, a bare QXmlStreamReader pass, nxproject check (the load), load and save in one process,
# nxproject show and show --json. Each is run RUNS times; the best wall time and the peak resident
# memory of that run are shown.
#   tools/bench/packet_bench.sh BUILD_TREE [RUNS] [ACTIONS]
set -euo pipefail
tree=$(realpath "${1:?usage: packet_bench.sh BUILD_TREE [RUNS] [ACTIONS]}")
runs=${2:-3}
actions=${3:-200000}
bench="$tree/tools/bench/nxbench-packets"
pugi="$tree/tools/bench/nxbench-pugixml"
nx="$tree/cli/nxproject"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

"$bench" generate "$work" "$actions"
haq="$work/HAQ.xml"
bytes=$(stat -c %s "$haq")
"$nx" check "$work/Members.xml" --table cdsMembers

# Best of $runs: prints "seconds peak_kB" of the fastest run; the command's output goes to $work/out.
best() {
    local best_s= best_kb=
    for _ in $(seq "$runs"); do
        /usr/bin/time -f '%e %M' -o "$work/time" "$@" > "$work/out"
        read -r s kb < "$work/time"
        if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
            best_s=$s
            best_kb=$kb
        fi
    done
    echo "$best_s $best_kb"
}

row() { # what, seconds, peak kB
    awk -v what="$1" -v s="$2" -v kb="$3" -v bytes="$bytes" 'BEGIN {
        printf "| %s | %.2f s | %.1f MB/s | %.0f MB | %.1f x the file |\n", what, s, bytes / 1e6 / s, kb / 1024,
            kb * 1024 / bytes }'
}

printf 'cdsHAQ packet: %d actions, %.1f MB; best of %d runs\n\n' "$actions" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$runs"
echo '| What | Time | Speed | Peak memory | |'
echo '|---|---|---|---|---|'
read -r s kb <<< "$(best "$pugi" "$haq")"
row 'bare pugixml parse' "$s" "$kb"
read -r s kb <<< "$(best "$bench" qxml "$haq")"
row 'bare QXmlStreamReader pass' "$s" "$kb"
read -r s kb <<< "$(best "$nx" check "$haq" --table cdsHAQ)"
row 'nxproject check --table cdsHAQ' "$s" "$kb"
read -r s kb <<< "$(best "$bench" resave cdsHAQ "$haq" "$work/saved.xml")"
row 'load and save in one process' "$s" "$kb"
echo "  (inside it: $(cat "$work/out"))"
read -r s kb <<< "$(best "$nx" show "$haq")"
row 'nxproject show' "$s" "$kb"
read -r s kb <<< "$(best "$nx" show --json "$haq")"
row 'nxproject show --json' "$s" "$kb"
cmp -s "$haq" "$work/saved.xml" && echo 'The saved packet is byte for byte the generated one.'
