#!/bin/sh
# Runs every benchmark of a benchmark build and prints the figures that bench/README.md records.
set -eu
build=${1:-build-bench}
for b in "$build"/bin/*_bench; do
  echo "== $(basename "$b")"
  "$b" --benchmark_counters_tabular=true
done
