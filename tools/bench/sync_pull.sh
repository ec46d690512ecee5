#!/usr/bin/env bash
# Pulls a project from the simulated server with nxproject, interleaved round by round with the two
# references a durable pull must be held against: curl fetching the large file from the same server
# followed by an fsync of it, and the physical limit of a durable copy of the same bytes
# (dd bs=1M conv=fsync). Reports the median of each over the rounds with its spread (lowest and
# highest), nxproject's peak memory, and the time of a pull that finds every project file up to date.
#   tools/bench/sync_pull.sh BUILD_TREE [SIZE_MB [ROUNDS]]
set -euo pipefail
tree=$(realpath "${1:?usage: sync_pull.sh BUILD_TREE [SIZE_MB [ROUNDS]]}")
size_mb=${2:-200}
rounds=${3:-5}
sim="$tree/tools/norvex-sim/norvex-sim"
nx="$tree/cli/nxproject"
work=$(mktemp -d)
sim_pid=
# Every step may fail here (wait gives the killed server's status): under set -e a failing step would
# end the clean-up before the work folder, two copies of the large file, is gone.
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

# A 34-file project whose Members.xml is the large file, and a 34-file project of small files.
make_project() { # name, size of file 1 in bytes
    mkdir -p "$work/store/$1/files"
    printf '[files]\r\n' > "$work/store/$1/versions.ini"
    for nr in $(seq 0 33); do
        head -c 2000 /dev/urandom > "$work/store/$1/files/$nr"
        printf '%s=1\r\n' "$nr" >> "$work/store/$1/versions.ini"
    done
    [ "$2" -gt 0 ] && head -c "$2" /dev/urandom > "$work/store/$1/files/1"
    return 0
}
make_project Big $((size_mb * 1024 * 1024))
make_project Small 0

"$sim" --port 0 --http-port 0 --store "$work/store" --remote-tcp-port 0 --remote-http-port 0 \
    </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
    grep -qs '^remote methods on' "$work/sim.log" && break
    sleep 0.1
done
read -r tcp_port http_port < <(sed -n 's/^remote methods on tcp 127.0.0.1:\([0-9]*\) and http 127.0.0.1:\([0-9]*\).*/\1 \2/p' "$work/sim.log")
printf '[DataSnap]\nTCPHost=127.0.0.1\nTCPPort=%s\nHTTPHost=127.0.0.1\nHTTPPort=%s\n' "$tcp_port" "$http_port" >"$work/nxs.ini"

# Runs nxproject under /usr/bin/time; prints wall seconds (to the microsecond, where time gives
# hundredths) and peak resident KB.
measure() {
    local start end
    start=$(date +%s%N)
    /usr/bin/time -f '%M' -o "$work/time" "$nx" "$@" --settings "$work/nxs.ini" >/dev/null
    end=$(date +%s%N)
    awk -v n=$((end - start)) -v k="$(cat "$work/time")" 'BEGIN { printf "%.6f %s\n", n / 1e9, k }'
}
# Wall milliseconds of one nxproject run, to the microsecond.
millis() {
    local start end
    start=$(date +%s%N)
    "$nx" "$@" --settings "$work/nxs.ini" >/dev/null
    end=$(date +%s%N)
    awk -v n=$((end - start)) 'BEGIN { printf "%.1f", n / 1e6 }'
}
best() { awk -v a="$1" -v b="$2" 'BEGIN { print (b == "" || a < b ? a : b) }'; }
# Wall seconds of a command, to the microsecond.
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v n=$((end - start)) 'BEGIN { printf "%.6f\n", n / 1e9 }'
}
bytes=$((size_mb * 1024 * 1024))
echo "file: $size_mb MiB; project: 34 files; median of $rounds interleaved rounds (lowest .. highest)"
# Each round makes a durable copy of the large file with dd, fetches it with curl and syncs it, then
# pulls the whole project over either transport. Dirty pages are written out before each step, so
# that none pays for the one before; every step writes a new file, as the pull does.
url="http://127.0.0.1:$http_port/datasnap/rest/TServerMethods1/GetFile/Big/1"
curl_fsync() { curl -s -o "$work/curl.out" "$url" && sync --data "$work/curl.out"; }
declare -A samples kb_of
for _ in $(seq "$rounds"); do
    rm -f "$work/dd.out"
    sync
    samples[dd]+="$(seconds dd if="$work/store/Big/files/1" of="$work/dd.out" bs=1M conv=fsync) "
    rm -f "$work/dd.out" "$work/curl.out"
    sync
    samples[curl]+="$(seconds curl_fsync) "
    rm -f "$work/curl.out"
    for transport in tcp http; do
        flag=$([ "$transport" = http ] && echo --http || true)
        rm -rf "$work/local"
        sync
        read -r secs kb < <(measure pull Big $flag --local-dir "$work/local")
        samples[$transport]+="$secs "
        kb_of[$transport]=$(awk -v a="$kb" -v b="${kb_of[$transport]:-0}" 'BEGIN { print (a > b ? a : b) }')
    done
done
rm -rf "$work/local"
# "median lowest highest" of a list of seconds.
spread() { tr ' ' '\n' <<<"$1" | sed '/^$/d' | sort -g | awk '{ v[NR] = $1 } END { m = NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2; print m, v[1], v[NR] }'; }
read -r dd_median _ < <(spread "${samples[dd]}")
report() { # label, samples, peak KB or ""
    read -r median low high < <(spread "$2")
    printf '%-42s %6.3f s (%.3f .. %.3f)  %7.1f MiB/s  %.2f x dd' "$1" "$median" "$low" "$high" \
        "$(awk -v s="$median" -v b="$bytes" 'BEGIN { print b / s / 1048576 }')" \
        "$(awk -v s="$median" -v d="$dd_median" 'BEGIN { print s / d }')"
    [ -n "$3" ] && printf '  peak RSS %5.1f MiB' "$(awk -v k="$3" 'BEGIN { print k / 1024 }')"
    printf '\n'
}
report "dd bs=1M conv=fsync (durable-copy limit):" "${samples[dd]}" ""
report "curl GET of the large file, then fsync:" "${samples[curl]}" ""
report "nxproject pull, tcp (whole project):" "${samples[tcp]}" "${kb_of[tcp]}"
report "nxproject pull, http (whole project):" "${samples[http]}" "${kb_of[http]}"
for transport in tcp http; do
    flag=$([ "$transport" = http ] && echo --http || true)
    # A fresh pull of the small files shows what storing 34 files costs apart from their bytes.
    rm -rf "$work/small"
    sync
    echo "nxproject pull, $transport, 34 small files, fresh: $(millis pull Small $flag --local-dir "$work/small") ms"
    fastest=
    for _ in 1 2 3 4 5; do
        fastest=$(best "$(millis pull Small $flag --local-dir "$work/small")" "$fastest")
    done
    echo "nxproject pull, $transport, 34 files up to date: best of 5 $fastest ms (whole process); it says:"
    "$nx" pull Small $flag --local-dir "$work/small" --settings "$work/nxs.ini" | sed 's/^/    /'
done
