#!/usr/bin/env bash
# crcfile on a 1 GiB file held in the page cache, side by side with reading
# alone in the same request size (dd bs=16384), coreutils cksum and
# rhash --crc32. Each command runs several times; the best time counts.
#
#   bench/crcfile/compare_whole_file.sh path/to/crcfile [runs]
set -euo pipefail

crcfile=${1:?usage: $0 path/to/crcfile [runs]}
runs=${2:-5}
size=$((1024 * 1024 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/big
head -c "$size" /dev/urandom >"$file"
cat "$file" >/dev/null # into the page cache

best_time() { # command... -> best wall time in seconds
    local best=
    for _ in $(seq "$runs"); do
        local start end t
        start=$(date +%s.%N)
        "$@" >/dev/null 2>&1
        end=$(date +%s.%N)
        t=$(echo "$end - $start" | bc -l)
        if [ -z "$best" ] || [ "$(echo "$t < $best" | bc -l)" = 1 ]; then best=$t; fi
    done
    echo "$best"
}

declare -A seconds
seconds[read]=$(best_time dd if="$file" of=/dev/null bs=16384)
seconds[crcfile]=$(best_time "$crcfile" "$file")
seconds[crcfile -r]=$(best_time "$crcfile" -r "$file")
seconds[cksum]=$(best_time cksum "$file")
if command -v rhash >/dev/null; then
    seconds[rhash]=$(best_time rhash --crc32 "$file")
fi

printf '%-12s %9s %9s %12s\n' command seconds 'GB/s' 'crcfile/this'
for name in read crcfile 'crcfile -r' cksum rhash; do
    [ -n "${seconds[$name]:-}" ] || continue
    s=${seconds[$name]}
    printf '%-12s %9.3f %9.2f %12.2f\n' "$name" "$s" "$(echo "$size / $s / 1000000000" | bc -l)" \
        "$(echo "${seconds[crcfile]} / $s" | bc -l)"
done
echo
printf 'crcfile throughput / reading alone: %.2f (target >= 0.6)\n' "$(echo "${seconds[read]} / ${seconds[crcfile]}" | bc -l)"
if [ -n "${seconds[rhash]:-}" ]; then
    printf 'crcfile throughput / rhash --crc32: %.2f (target >= 3)\n' "$(echo "${seconds[rhash]} / ${seconds[crcfile]}" | bc -l)"
fi
printf 'crcfile throughput / cksum:         %.2f\n' "$(echo "${seconds[cksum]} / ${seconds[crcfile]}" | bc -l)"
