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

# Runs nxproject under /usr/bin/time; prints wall seconds and peak resident KB.
measure() {
    /usr/bin/time -f '%e %M' -o "$work/time" "$nx" "$@" --settings "$work/nxs.ini" >/dev/null
    cat "$work/time"
}
bytes=$((size_mb * 1024 * 1024))
echo "file: $size_mb MiB; project: 34 files"
read -r secs kb < <(curl -s -o /dev/null -w '%{time_total} 0\n' \
    "http://127.0.0.1:$http_port/datasnap/rest/TServerMethods1/GetFile/Big/1")
awk -v s="$secs" -v b="$bytes" 'BEGIN { printf "curl GET of the large file (HTTP):   %6.2f s  %7.1f MiB/s\n", s, b / s / 1048576 }'
for transport in tcp http; do
    flag=$([ "$transport" = http ] && echo --http || true)
    rm -rf "$work/local"
    read -r secs kb < <(measure pull Big $flag --local-dir "$work/local")
    awk -v s="$secs" -v b="$bytes" -v k="$kb" -v t="$transport" \
        'BEGIN { printf "nxproject pull, %-4s (whole project): %6.2f s  %7.1f MiB/s  peak RSS %5.1f MiB\n", t, s, b / s / 1048576, k / 1024 }'
done
for transport in tcp http; do
    flag=$([ "$transport" = http ] && echo --http || true)
    rm -rf "$work/small"
    measure pull Small $flag --local-dir "$work/small" >/dev/null
    best=999
    for _ in 1 2 3 4 5; do
        read -r secs kb < <(measure pull Small $flag --local-dir "$work/small")
        best=$(awk -v a="$secs" -v b="$best" 'BEGIN { print (a < b ? a : b) }')
    done
    echo "nxproject pull, $transport, 34 files up to date: best of 5 $(awk -v s="$best" 'BEGIN { printf "%.0f", s * 1000 }') ms (whole process)"
done
