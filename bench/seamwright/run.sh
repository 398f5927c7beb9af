#!/usr/bin/env bash
# Worker benchmarks, figures side by side:
#  1. transport: input blocks through the real pipes to the worker beside the
#     pass-through test engine, against a raw copy of the same bytes;
#  2. merge engines: the shipped engine and the Boost.Polygon reference in
#     one process (time, peak heap, area), beside the worker end to end;
#  3. engine: board-like jobs through seamwright-host + Seamwright + the real
#     engine, against Boost.Geometry doing the same in one process.
# Usage: bench/seamwright/run.sh BUILD_DIR   (Wine set up by ./run bench)
# SEAMWRIGHT_BENCH_MIB (default 256) and SEAMWRIGHT_BENCH_REPEAT (default 3)
# size the transport runs; SEAMWRIGHT_BENCH_MERGE_REPEAT (default 1) takes
# the best of that many engine runs; SEAMWRIGHT_BENCH_JOBS="a b" picks
# merge workloads (names: seamwright-bench-merge list); SEAMWRIGHT_BENCH_SKIP
# ="transport geometry" leaves sections out.
set -euo pipefail
build=$(cd "${1:?usage: run.sh BUILD_DIR}" && pwd)
bin="$build/bin"
work="$build/bench-seamwright"
mkdir -p "$work"

# Windows paths for the programs; Wine maps the Unix root to drive Z:.
winpath() { echo "Z:${1//\//\\}"; }

skip=" ${SEAMWRIGHT_BENCH_SKIP:-} "

echo "-- transport (host -> worker)"
recording="$build/engines/recording/Seamwright.exe"
if [[ "$skip" == *" transport "* ]]; then
  echo "skipped"
elif [ -f "$recording" ]; then
  wine "$bin/seamwright-bench-transport.exe" --worker "$(winpath "$recording")" \
    --mib "${SEAMWRIGHT_BENCH_MIB:-256}" --repeat "${SEAMWRIGHT_BENCH_REPEAT:-3}" | tr -d '\r'
else
  echo "skipped: $recording is not built (target of tests/engines)"
fi

echo
echo "-- merge engines, each run the first merge of its own process (best of ${SEAMWRIGHT_BENCH_MERGE_REPEAT:-1}), and the worker end to end"
merge="$bin/seamwright-bench-merge.exe"
wine "$merge" gen "$(winpath "$work")"
# The worker's summary: "out: ..., area A" and "time: T s ...".
worker_run() {
  local summary
  summary=$(wine "$bin/seamwright-host.exe" --timeout-ms 0 --summary --out "$(winpath "$work/$1.txt")" \
    --send-words "$(winpath "$work/$1.words")" | tr -d '\r')
  printf '%s %s' "$(sed -n 's/^time: \([0-9.]*\) s.*/\1/p' <<<"$summary")" \
    "$(sed -n 's/^out: .*, area \(.*\)$/\1/p' <<<"$summary")"
}
# The engines' columns (see merge_table.sh), then the worker's seconds and area.
source "$(dirname "$0")/merge_table.sh"
merge_table_header
printf ' | %8s %16s\n' "worker" "area"
for job in ${SEAMWRIGHT_BENCH_JOBS:-$(wine "$merge" list | tr -d '\r')}; do
  merge_table_row "$job" "$(merge_fresh_runs "${SEAMWRIGHT_BENCH_MERGE_REPEAT:-1}" "$job" wine "$merge")"
  read -r w_time w_area <<<"$(worker_run "$job")"
  [[ "$w_time" =~ ^[0-9.]+$ ]] && w_time=$(awk -v t="$w_time" 'BEGIN { printf("%.3f", t) }')
  printf ' | %8s %16s\n' "$w_time" "$w_area"
done
echo "(shipped: CMergeEngine of this tree; reference: the Boost.Polygon engine kept in tests/reference-engine;"
echo " each run in a process of its own, blocks handed over and merged in the separate form, seconds and peak"
echo " memory above the start. Worker: seamwright-host to Seamwright with the built Tessaline.dll, first word to closing 0."
echo " 'rejected' / 'out-of-range': outside the engine's coordinate range.)"

echo
echo "-- engine: board-like jobs (fixed seeds), Seamwright end to end vs Boost.Geometry in process"
if [[ "$skip" == *" geometry "* ]]; then
  echo "skipped"
  exit 0
fi
wine "$bin/seamwright-bench-engine.exe" gen "$(winpath "$work")"
printf '%-22s | %9s %18s %8s %7s | %9s %18s %8s %7s\n' "job" "seamwright" "area" "outlines" "holes" \
  "boost.geo" "area" "outlines" "holes"
for job in diamonds traces-union traces-intersection traces-difference traces-xor; do
  words="$work/$job.words"
  summary=$(wine "$bin/seamwright-host.exe" --timeout-ms 0 --summary --out "$(winpath "$work/$job.txt")" \
    --send-words "$(winpath "$words")" | tr -d '\r')
  # "out: W words, N polygons (C ccw, H other), area A" and "time: T s ..."
  s_time=$(sed -n 's/^time: \([0-9.]*\) s.*/\1/p' <<<"$summary")
  s_area=$(sed -n 's/^out: .*, area \(.*\)$/\1/p' <<<"$summary")
  s_out=$(sed -n 's/^out: .*(\([0-9]*\) ccw, .*/\1/p' <<<"$summary")
  s_holes=$(sed -n 's/^out: .*ccw, \([0-9]*\) other.*/\1/p' <<<"$summary")
  read -r _ b_time _ b_area _ b_out _ b_holes < <(wine "$bin/seamwright-bench-engine.exe" boost "$(winpath "$words")" | tr -d '\r')
  printf '%-22s | %8.3fs %18.0f %8s %7s | %8.3fs %18.0f %8s %7s\n' "$job" "$s_time" "$s_area" "$s_out" "$s_holes" \
    "$b_time" "$b_area" "$b_out" "$b_holes"
done
echo "(diamonds: 300 x 300 overlapping diamonds united; traces: 50000 traces and 20000 octagonal pads"
echo " united, then against 2000 rectangles. Seamwright time: first word sent to closing 0 word, worker"
echo " start excluded; Boost.Geometry time: unions and operation, input decoding excluded.)"
