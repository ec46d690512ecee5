#!/usr/bin/env bash
# A pull of a project whose Members.xml is the large file, over HTTP and over TCP, against the limit
# of the disk: a durable copy of the same bytes (dd bs=1M conv=fsync). The three run interleaved,
# round after round, with dirty pages written out before each; it prints the median and the spread
# of each and the pulls' medians as multiples of the copy's.
#   tools/bench/pull_vs_copy.sh BUILD_TREE [SIZE_MB] [ROUNDS]
set -euo pipefail
tree=$(realpath "${1:?usage: pull_vs_copy.sh BUILD_TREE [SIZE_MB] [ROUNDS]}")
size_mb=${2:-200}
rounds=${3:-5}
sim="$tree/tools/norvex-sim/norvex-sim"
nx="$tree/cli/nxproject"
work=$(mktemp -d)
sim_pid=
cleanup() {
    if [ -n "$sim_pid" ]; then
        kill "$sim_pid" 2>/dev/null || true
        wait "$sim_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

mkdir -p "$work/store/Big/files"
printf '[files]\r\n' >"$work/store/Big/versions.ini"
for nr in $(seq 0 33); do
    head -c 2000 /dev/urandom >"$work/store/Big/files/$nr"
    printf '%s=1\r\n' "$nr" >>"$work/store/Big/versions.ini"
done
head -c $((size_mb * 1024 * 1024)) /dev/urandom >"$work/store/Big/files/1"

"$sim" --port 0 --http-port 0 --store "$work/store" --remote-tcp-port 0 --remote-http-port 0 \
    </dev/null >"$work/sim.log" 2>&1 &
sim_pid=$!
for _ in $(seq 50); do
    grep -q '^remote methods on' "$work/sim.log" && break
    sleep 0.1
done
read -r tcp_port http_port < <(sed -n 's/^remote methods on tcp 127.0.0.1:\([0-9]*\) and http 127.0.0.1:\([0-9]*\).*/\1 \2/p' "$work/sim.log")
printf '[DataSnap]\nTCPHost=127.0.0.1\nTCPPort=%s\nHTTPHost=127.0.0.1\nHTTPPort=%s\n' "$tcp_port" "$http_port" >"$work/nxs.ini"

# Wall seconds of one command, to the millisecond.
seconds() {
    local start end
    start=$(date +%s%N)
    "$@" >/dev/null 2>&1
    end=$(date +%s%N)
    awk -v n=$((end - start)) 'BEGIN { printf "%.3f\n", n / 1e9 }'
}
pull() { # extra option of nxproject
    rm -rf "$work/local"
    sync
    seconds "$nx" pull Big "$@" --settings "$work/nxs.ini" --local-dir "$work/local"
    cmp -s "$work/local/Big/Members.xml" "$work/store/Big/files/1" || { echo "the pulled file differs" >&2; exit 1; }
}
copy=() http=() tcp=()
for _ in $(seq "$rounds"); do
    rm -f "$work/copy"
    sync
    copy+=("$(seconds dd if="$work/store/Big/files/1" of="$work/copy" bs=1M conv=fsync)")
    http+=("$(pull --http)")
    tcp+=("$(pull)")
done
median() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { print (NR % 2) ? a[(NR + 1) / 2] : (a[NR / 2] + a[NR / 2 + 1]) / 2 }'; }
spread() { printf '%s\n' "$@" | sort -n | awk '{ a[NR] = $1 } END { printf "%.3f to %.3f", a[1], a[NR] }'; }
echo "file: $size_mb MiB; project: 34 files; $rounds interleaved rounds"
for what in copy http tcp; do
    declare -n times=$what
    printf '%-5s median %.3f s, %s s\n' "$what" "$(median "${times[@]}")" "$(spread "${times[@]}")"
done
awk -v c="$(median "${copy[@]}")" -v h="$(median "${http[@]}")" -v t="$(median "${tcp[@]}")" \
    'BEGIN { printf "pull over HTTP %.2f x, over TCP %.2f x the durable copy\n", h / c, t / c }'
