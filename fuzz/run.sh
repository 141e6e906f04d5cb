#!/bin/sh
# Runs the fuzz targets of a QELT_FUZZ build for a bounded time each, several at once.
#
#   fuzz/run.sh BUILD SECONDS fuzz [NAME]   fuzzing: a target's corpus grows from run to run in
#                                           BUILD/fuzz/corpus/NAME, starting from the seeds in
#                                           fuzz/corpus/NAME
#   fuzz/run.sh BUILD SECONDS smoke [NAME]  the seeds, then SECONDS of fuzzing from a fixed start;
#                                           new inputs go to a scratch directory and are dropped
#
# Without NAME every target of BUILD/fuzz/targets.txt runs. A finding (a crash, a sanitizer
# report, a leak, an input taking over 5 s, a single allocation over 512 MB) stops its target, its
# input is kept in BUILD/fuzz/findings/NAME/ (until removed by hand) and the run fails. Logs:
# BUILD/fuzz/logs/NAME.log.
set -eu
[ $# -ge 3 ] || { echo "usage: $0 BUILD SECONDS fuzz|smoke [NAME]" >&2; exit 2; }
build=$(cd "$1" && pwd)
seconds=$2
mode=$3
bin=$build/fuzz
seeds=$(cd "$(dirname "$0")" && pwd)/corpus

if [ $# -lt 4 ]; then
  [ -f "$bin/targets.txt" ] ||
    { echo "$bin/targets.txt missing: configure $1 with -DQELT_FUZZ=ON" >&2; exit 2; }
  rm -rf "$bin/logs" "$bin/scratch"
  mkdir -p "$bin/logs" "$bin/findings"
  if xargs -P "${FUZZ_JOBS:-$(nproc)}" -I NAME "$0" "$1" "$seconds" "$mode" NAME \
      <"$bin/targets.txt"; then
    rm -rf "$bin/scratch"
    exit 0
  fi
  echo "fuzzing found faults (see above); mend them, then add each input to fuzz/corpus/NAME/" >&2
  exit 1
fi

name=$4
scratch=$bin/scratch/$name
rm -rf "$scratch"
mkdir -p "$bin/logs" "$bin/findings/$name" "$scratch/tmp" "$seeds/$name"
if [ "$mode" = smoke ]; then
  corpus=$scratch/corpus
  options=-seed=1
else
  corpus=$bin/corpus/$name
  options=-use_value_profile=1
fi
mkdir -p "$corpus"
log=$bin/logs/$name.log
start=$(date +%s)
status=0
# The targets write their files below TMPDIR; it goes with the scratch directory.
TMPDIR=$scratch/tmp "$bin/$name" $options -max_total_time="$seconds" -timeout=5 \
  -rss_limit_mb=2048 -malloc_limit_mb=512 -print_final_stats=1 \
  -artifact_prefix="$bin/findings/$name/" "$corpus" "$seeds/$name" >"$log" 2>&1 || status=$?
elapsed=$(($(date +%s) - start))
rm -rf "$scratch"
if [ "$status" -ne 0 ]; then
  echo "$name: FINDING after $elapsed s (status $status), input in $bin/findings/$name/:"
  grep -E "ERROR|WARNING|runtime error|qelt fuzz:|SUMMARY|Test unit written|Slowest" "$log" |
    head -20
  exit 1
fi
runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log")
echo "$name: $runs runs in $elapsed s from $(ls "$seeds/$name" | wc -l) seeds"
