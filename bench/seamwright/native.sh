#!/usr/bin/env bash
# The merge-engine benchmark built natively with the host's g++ (no Wine):
# the shipped engine's sources, the reference and the workloads in one
# program, then the same table as run.sh's engine section without the worker.
# Usage: bench/seamwright/native.sh [OUT_DIR]   (default build-native-bench)
# SEAMWRIGHT_BENCH_JOBS and SEAMWRIGHT_BENCH_MERGE_REPEAT as in run.sh;
# SEAMWRIGHT_BENCH_REFERENCE=0 runs our engine alone.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
out=$(mkdir -p "${1:-$root/build-native-bench}" && cd "${1:-$root/build-native-bench}" && pwd)
cxx=${CXX:-g++}

# The engine as the DLL builds it, less the exported database and IMerger parts.
engine=()
for f in "$root"/libs/tessaline/src/*.cpp; do
  case $(basename "$f") in
    merger.cpp|library_events.cpp|sdb_database.cpp|geom_node.cpp|geom_hdr.cpp|poly_geom_iter.cpp) ;;
    *) engine+=("$f") ;;
  esac
done
sources=("${engine[@]}" "$root"/tests/reference-engine/src/*.cpp "$root"/tests/support/polygon-check/src/*.cpp
  "$root"/bench/seamwright/{merge_bench,counting_allocator,job_generator}.cpp
  "$root"/tools/seamwright-host/{job,job_encoder,polygon,word_file}.cpp)
program="$out/seamwright-bench-merge"
if [ ! -x "$program" ] || [ -n "$(find "${sources[@]}" "$root"/libs/tessaline/src "$root"/tests/reference-engine \
    -newer "$program" -print -quit)" ]; then
  echo "native: building $program with $cxx"
  mkdir -p "$out/obj"
  objs=()
  for src in "${sources[@]}"; do
    objs+=("$out/obj/$(echo "${src#$root/}" | tr / _).o")
  done
  for src in "${sources[@]}"; do
    obj="$out/obj/$(echo "${src#$root/}" | tr / _).o"
    echo "$cxx -std=c++17 -O2 -DNDEBUG -pthread -I$root/libs/tessaline/src -I$root/libs/tessaline/include \
      -I$root/tests/reference-engine/include -I$root/tests/support/polygon-check/include \
      -I$root/tools/seamwright-host -I$root/seamwright/protocol -I$root/bench/seamwright -c $src -o $obj"
  done | xargs -P "${NATIVE_JOBS:-2}" -I{} sh -c '{}'
  "$cxx" -pthread -o "$program" "${objs[@]}"
fi

source "$root/bench/seamwright/merge_table.sh"
merge_table_header
echo
for job in ${SEAMWRIGHT_BENCH_JOBS:-$("$program" list)}; do
  merge_table_row "$job" "$(merge_fresh_runs "${SEAMWRIGHT_BENCH_MERGE_REPEAT:-1}" "$job" "$program")"
  echo
done
echo "(native $cxx -O2; seconds and peak memory of each engine, each run the first merge of its own process, best of ${SEAMWRIGHT_BENCH_MERGE_REPEAT:-1})"
