#!/usr/bin/env bash
# What clockrun adds to the run of a program that does nothing: `true` alone,
# `clockrun true` and GNU time's `/usr/bin/time true`, each started without a
# shell. clockrun's figure includes its wait for the next tick of the
# hundredths (half a hundredth on average, at most 11 ms) and its search for
# `true` along PATH.
#
# usage: bench/clockrun/overhead.sh [path/to/clockrun] [hyperfine options...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
clockrun=${1:-$here/../../build/release/clockrun/clockrun}
shift || true
command -v hyperfine >/dev/null || { echo "hyperfine is not installed" >&2; exit 1; }
[ -x "$clockrun" ] || { echo "no clockrun at $clockrun (build it first)" >&2; exit 1; }
[ -x /usr/bin/time ] || { echo "GNU time is not installed at /usr/bin/time" >&2; exit 1; }

hyperfine -N --warmup 100 --runs 2000 "$@" \
  "true" \
  "$clockrun true" \
  "/usr/bin/time true"
