#!/usr/bin/env bash
# crcfile on a 1 GiB file held in the page cache, side by side with reading
# alone in the same request size (dd bs=16384), rhash --crc32 and cksum.
#
# The commands run in interleaved rounds (each round runs every command once,
# in turn) on one pinned processor, so that a slow spell of the shared machine
# falls on all of them alike; the best wall time of each over the rounds
# counts. The ratios are throughputs: crcfile's over the other command's, so
# above 1 means crcfile is faster.
#
#   bench/crcfile/compare_whole_file.sh path/to/crcfile [rounds] [cpu]
set -euo pipefail

crcfile=${1:?usage: $0 path/to/crcfile [rounds] [cpu]}
rounds=${2:-7}
cpu=${3:-$(($(nproc) - 1))}
size=$((1024 * 1024 * 1024))

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
file=$work/big
head -c "$size" /dev/urandom >"$file"
cat "$file" >/dev/null # into the page cache

names=(read crcfile 'crcfile -r' cksum)
commands=("dd if=$file of=/dev/null bs=16384"
  "$crcfile $file"
  "$crcfile -r $file"
  "cksum $file")
if command -v rhash >/dev/null; then
  names+=(rhash)
  commands+=("rhash --crc32 $file")
else
  echo "rhash not found: its column is left out" >&2
fi

# One timed run: wall, user and system seconds.
run_once() {
  local TIMEFORMAT='%R %U %S'
  { time taskset -c "$cpu" $1 >/dev/null 2>&1; } 2>&1
}

declare -A real user sys
for round in $(seq "$rounds"); do
  for i in "${!names[@]}"; do
    read -r r u s < <(run_once "${commands[$i]}")
    name=${names[$i]}
    if [ -z "${real[$name]:-}" ] || [ "$(echo "$r < ${real[$name]}" | bc -l)" = 1 ]; then
      real[$name]=$r user[$name]=$u sys[$name]=$s
    fi
  done
  echo "round $round of $rounds done" >&2
done

echo "1 GiB in the page cache, processor $cpu, best of $rounds interleaved rounds"
printf '%-12s %8s %8s %8s %8s %14s\n' command wall user system 'GB/s' 'crcfile ratio'
for name in "${names[@]}"; do
  r=${real[$name]}
  printf '%-12s %8.3f %8.3f %8.3f %8.2f %14.2f\n' "$name" "$r" "${user[$name]}" "${sys[$name]}" \
    "$(echo "$size / $r / 1000000000" | bc -l)" "$(echo "$r / ${real[crcfile]}" | bc -l)"
done
echo
ratio() { echo "${real[$1]} / ${real[crcfile]}" | bc -l; }
printf 'crcfile / reading alone (dd bs=16384): %5.2f  (goal >= 0.85)\n' "$(ratio read)"
if [ -n "${real[rhash]:-}" ]; then
  printf 'crcfile / rhash --crc32:               %5.2f  (goal >= 3.5)\n' "$(ratio rhash)"
fi
printf 'crcfile / cksum:                       %5.2f  (goal >= 1.0)\n' "$(ratio cksum)"
