#!/usr/bin/env bash
# How clockrun reads programs of known length: `sleep` of 5 ms, 15 ms and
# 0.5 s, each run many times, with the reported times counted. With the
# start taken just after a tick, a run of L seconds reads floor(L) in
# hundredths every time (sleep's own start adds about a millisecond);
# without it the reading varies by one hundredth from run to run.
# Several binaries are run in interleaved rounds on one pinned processor,
# each run after a random pause so that it starts at any point of a tick.
#
# usage: bench/clockrun/accuracy.sh [rounds] [cpu] clockrun [clockrun...]
set -euo pipefail
rounds=${1:-50}
cpu=${2:-2}
shift $(($# < 2 ? $# : 2))
[ $# -gt 0 ] || set -- "$(cd "$(dirname "$0")" && pwd)/../../build/release/clockrun/clockrun"
for length in 0.005 0.015 0.5; do
  n=$rounds
  [ "$length" = 0.5 ] && n=$(( (rounds + 4) / 5 ))
  declare -A tally=()
  for ((round = 0; round < n; ++round)); do
    for binary in "$@"; do
      # A pause of 0 to 10 ms, so that runs do not start in step with the
      # ticks of the one before.
      sleep "0.0$((RANDOM % 10))$((RANDOM % 10))"
      reported=$(taskset -c "$cpu" "$binary" sleep "$length" 2>&1 >/dev/null | cut -f1)
      key="$binary $reported"
      tally[$key]=$(( ${tally[$key]:-0} + 1 ))
    done
  done
  for binary in "$@"; do
    line="sleep $length, $n runs, $binary:"
    for key in $(printf '%s\n' "${!tally[@]}" | sed "s|^.* ||" | sort -u); do
      count=${tally["$binary $key"]:-0}
      [ "$count" -gt 0 ] && line+=" $key x$count"
    done
    echo "$line"
  done
  unset tally
done
