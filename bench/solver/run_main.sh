#!/usr/bin/env bash
# One whole run of main beside one run of `true` (the floor of starting a
# process), timed with hyperfine, and main's heap use counted by valgrind:
# every allocation is taken at start-up.
#   bench/solver/run_main.sh [build folder, default build/release]
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
build=${1:-$root/build/release}
main=$build/solver/main
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
cd "$scratch"

hyperfine --warmup 20 --runs 200 -N --export-markdown "$scratch/times.md" "$main" true >/dev/null
cat "$scratch/times.md"

if command -v valgrind >/dev/null; then
  echo
  valgrind --leak-check=full "$main" 2>&1 >/dev/null | grep -E 'total heap usage|ERROR SUMMARY|definitely|in use at exit'
fi
