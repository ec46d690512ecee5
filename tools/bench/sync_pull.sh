#!/usr/bin/env bash
# Pulls a project from the simulated server with nxproject and fetches its largest file with curl from
# the same server in the same run: throughput of both, peak memory of nxproject, and the time of a pull
# that finds every project file up to date, over TCP and over HTTP.
#   tools/bench/sync_pull.sh BUILD_TREE [SIZE_MB]
set -euo pipefail
tree=$(realpath "${1:?usage: sync_pull.sh BUILD_TREE [SIZE_MB]}")
size_mb=${2:-200}
sim="$tree/tools/norvex-sim/norvex-sim"
nx="$tree/cli/nxproject"
work=$(mktemp -d)
sim_pid=
cleanup() {
    [ -n "$sim_pid" ] && kill "$sim_pid" 2>/dev/null && wait "$sim_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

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
    grep -q '^remote methods on' "$work/sim.log" && break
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
bytes=$((size_mb * 1024 * 1024))
rounds=3
echo "file: $size_mb MiB; project: 34 files; best of $rounds rounds"
# Each round fetches the large file with curl, into a file beside the pulled project as nxproject must
# store it and into /dev/null to show what the disk adds, then pulls the whole project over either
# transport. Dirty pages are written out before each fetch, so that none pays for the one before.
url="http://127.0.0.1:$http_port/datasnap/rest/TServerMethods1/GetFile/Big/1"
declare -A secs_of kb_of
for _ in $(seq "$rounds"); do
    for target in file null; do
        out=$([ "$target" = file ] && echo "$work/curl.out" || echo /dev/null)
        sync
        read -r secs < <(curl -s -o "$out" -w '%{time_total}\n' "$url")
        rm -f "$work/curl.out"
        secs_of[curl-$target]=$(best "$secs" "${secs_of[curl-$target]:-}")
    done
    for transport in tcp http; do
        flag=$([ "$transport" = http ] && echo --http || true)
        rm -rf "$work/local"
        sync
        read -r secs kb < <(measure pull Big $flag --local-dir "$work/local")
        secs_of[$transport]=$(best "$secs" "${secs_of[$transport]:-}")
        kb_of[$transport]=$(awk -v a="$kb" -v b="${kb_of[$transport]:-0}" 'BEGIN { print (a > b ? a : b) }')
    done
done
rate() { awk -v s="$1" -v b="$bytes" 'BEGIN { printf "%6.3f s  %7.1f MiB/s", s, b / s / 1048576 }'; }
echo "curl GET of the large file, to a file:     $(rate "${secs_of[curl-file]}")"
echo "curl GET of the large file, to /dev/null:  $(rate "${secs_of[curl-null]}")"
for transport in tcp http; do
    printf 'nxproject pull, %-4s (whole project):   %s  peak RSS %5.1f MiB  (%.2f of curl to a file)\n' \
        "$transport" "$(rate "${secs_of[$transport]}")" "$(awk -v k="${kb_of[$transport]}" 'BEGIN { print k / 1024 }')" \
        "$(awk -v c="${secs_of[curl-file]}" -v s="${secs_of[$transport]}" 'BEGIN { print c / s }')"
done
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
