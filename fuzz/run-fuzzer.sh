#!/usr/bin/env bash
# run-fuzzer.sh FUZZER SEEDS WORK SECONDS [libFuzzer options]: runs every
# committed seed, then fuzzes for SECONDS; new inputs go to WORK, never into
# the committed seeds. A finding is written to WORK/crashes and fails the run.
# The time limit per input is wall-clock time: generous, so that a loaded
# machine does not report a slow input as a hang.
set -euo pipefail
fuzzer=$1 seeds=$2 work=$3 seconds=$4
shift 4
mkdir -p "$work/corpus" "$work/crashes"
exec "$fuzzer" -max_total_time="$seconds" -timeout=60 -rss_limit_mb=2048 -print_final_stats=1 \
  -artifact_prefix="$work/crashes/" "$@" "$work/corpus" "$seeds"
