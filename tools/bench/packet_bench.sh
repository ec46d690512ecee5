#!/usr/bin/env bash
# The data-packet benchmark, every figure from one run on the same files: generates a cdsHAQ packet
# of 200,000 actions and a cdsMembers packet with the program's own layouts, and a second cdsHAQ packet
# whose actions have random, nearly all distinct MemberIDs; then times on each cdsHAQ packet a bare pugixml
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
"$nx" check "$work/Members.xml" --table cdsMembers

# Best of $runs: prints "seconds peak_kB" of the fastest run, timed to the millisecond; that run's
# output is kept in $work/best.
best() {
    local best_s= best_kb= start end s kb
    for _ in $(seq "$runs"); do
        start=$(date +%s.%N)
        /usr/bin/time -f '%M' -o "$work/time" "$@" > "$work/out"
        end=$(date +%s.%N)
        s=$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }')
        kb=$(tail -n 1 "$work/time")
        if [ -z "$best_s" ] || awk -v a="$s" -v b="$best_s" 'BEGIN { exit !(a < b) }'; then
            best_s=$s
            best_kb=$kb
            cp "$work/out" "$work/best"
        fi
    done
    echo "$best_s $best_kb"
}

row() { # what, seconds, peak kB
    awk -v what="$1" -v s="$2" -v kb="$3" -v bytes="$bytes" -v ref="$pugixml_s" 'BEGIN {
        printf "| %s | %.3f s | %.1f MB/s | %.0f %% | %.1f MB | %.2f x the file |\n", what, s, bytes / 1e6 / s,
            100 * ref / s, kb / 1024, kb * 1024 / bytes }'
}

row_time() { # what, seconds: a part of a run, whose peak is the run's
    awk -v what="$1" -v s="$2" -v bytes="$bytes" -v ref="$pugixml_s" 'BEGIN {
        printf "| %s | %.3f s | %.1f MB/s | %.0f %% | | |\n", what, s, bytes / 1e6 / s, 100 * ref / s }'
}

for haq in "$work/HAQ.xml" "$work/HAQDistinct.xml"; do
    bytes=$(stat -c %s "$haq")
    printf '\n%s: %d actions, %.1f MB; best of %d runs\n\n' "$(basename "$haq")" "$actions" "$(awk -v b="$bytes" 'BEGIN { print b / 1e6 }')" "$runs"
    read -r pugixml_s pugixml_kb <<< "$(best "$pugi" "$haq")"
    echo '| What | Time | Speed | Speed against pugixml | Peak memory | |'
    echo '|---|---|---|---|---|---|'
    row 'bare pugixml parse' "$pugixml_s" "$pugixml_kb"
    read -r s kb <<< "$(best "$bench" qxml "$haq")"
    row 'bare QXmlStreamReader pass' "$s" "$kb"
    read -r s kb <<< "$(best "$nx" check "$haq" --table cdsHAQ)"
    row 'load: `nxproject check --table cdsHAQ`' "$s" "$kb"
    read -r s kb <<< "$(best "$bench" resave cdsHAQ "$haq" "$work/saved.xml")"
    inside=$(cat "$work/best")
    row 'load and save in one process (`nxbench-packets resave`)' "$s" "$kb"
    read -r load_s save_s <<< "$(awk '{ print $2, $5 }' <<< "$inside")"
    row_time '  of which the load' "$load_s"
    row_time '  of which the save' "$save_s"
    read -r show_s kb <<< "$(best "$nx" show "$haq")"
    row '`nxproject show`' "$show_s" "$kb"
    read -r s kb <<< "$(best "$nx" show --json "$haq")"
    row '`nxproject show --json`' "$s" "$kb"
    awk -v a="$s" -v b="$show_s" 'BEGIN { printf "\nshow --json runs at %.0f %% of the speed of show.\n", 100 * b / a }'
    cmp -s "$haq" "$work/saved.xml" && echo 'The saved packet is byte for byte the generated one.'
done
