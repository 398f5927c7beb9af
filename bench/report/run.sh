#!/usr/bin/env bash
# Report core benchmarks, figures side by side:
#  1. registry export of a generated key (100,000 values of every type in a
#     few hundred subkeys): report-core --export against Wine's `reg export`;
#  2. BuildReport on a crash-report payload (a ~300 MB minidump-like binary, a
#     2 MB log, a 5 MB registry export) against zip -9 and 7z -tzip -mx=9.
# The payload is the ZIPu benchmark's (bench/zipu/make_payload.py) when
# present. REPORT_BENCH_VALUES, _SUBKEYS, _DUMP_MB, _RUNS, _BUILD_RUNS change
# the sizes and the number of runs.
# Usage: bench/report/run.sh BUILD_DIR   (run-all.sh sets up the Wine environment)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
bin=$build/bin
work=$build/bench-report
emulator=${WINE:-wine}
values=${REPORT_BENCH_VALUES:-100000}
subkeys=${REPORT_BENCH_SUBKEYS:-300}
dump_mb=${REPORT_BENCH_DUMP_MB:-300}
runs=${REPORT_BENCH_RUNS:-3}
build_runs=${REPORT_BENCH_BUILD_RUNS:-1}

for exe in report-core.exe fp-bench-regfill.exe fp_ver_no_product.exe; do
  [ -f "$bin/$exe" ] || { echo "report: $bin/$exe missing (build report_core fp_bench_regfill fp_ver_no_product)" >&2; exit 1; }
done
mkdir -p "$work"

winpath() { printf 'Z:%s' "${1//\//\\}"; }
unixpath() { local p=${1#Z:}; printf '%s' "${p//\\//}"; }
now_ns() { date +%s%N; }
seconds() { awk -v ns="$1" 'BEGIN { printf "%.2f", ns / 1e9 }'; }
# Best wall time of N runs of a command, in nanoseconds; the output of that
# run is kept in $work/best.out.
best_of() {
  local n=$1 best= t0 t1; shift
  for _ in $(seq "$n"); do
    t0=$(now_ns); "$@" >"$work/run.out" 2>&1; t1=$(now_ns)
    if [ -z "$best" ] || [ $((t1 - t0)) -lt "$best" ]; then
      best=$((t1 - t0)); tr -d '\r' <"$work/run.out" >"$work/best.out"
    fi
  done
  echo "$best"
}

# --- 1. registry export -----------------------------------------------------
key='Software\FaultpostBench\Tree'
"$emulator" "$bin/fp-bench-regfill.exe" delete "$key" >/dev/null 2>&1 || true
trap '"$emulator" "$bin/fp-bench-regfill.exe" delete "$key" >/dev/null 2>&1 || true' EXIT
echo "report: filling HKCU\\$key with $values values in $subkeys subkeys"
"$emulator" "$bin/fp-bench-regfill.exe" create "$key" "$values" "$subkeys" >/dev/null

ours=$work/ours.txt theirs=$work/wine-reg.reg
ours_ns=$(best_of "$runs" "$emulator" "$bin/report-core.exe" --export "HKCU\\$key" "$(winpath "$ours")")
ours_inner=$(awk -F'\t' '$1 == "export" {print $3}' "$work/best.out")
theirs_ns=$(best_of "$runs" "$emulator" reg export "HKCU\\$key" "$(winpath "$theirs")" /y)
# Value lines in each file: both should list every value once.
count_values() { iconv -f UTF-16LE -t UTF-8 "$1" 2>/dev/null | grep -c '^"\|^@' || true; }

echo
echo "Registry export: $values values, $subkeys subkeys (best of $runs, wall time incl. Wine start)"
printf '  %-28s %10s %14s %10s\n' "exporter" "time (s)" "file (bytes)" "values"
printf '  %-28s %10s %14s %10s\n' "report-core --export" "$(seconds "$ours_ns")" "$(stat -c %s "$ours")" "$(count_values "$ours")"
printf '  %-28s %10s %14s %10s\n' "wine reg export" "$(seconds "$theirs_ns")" "$(stat -c %s "$theirs")" "$(count_values "$theirs")"
printf '  %-28s %10s\n' "ratio (ours / reg)" "$(awk -v a="$ours_ns" -v b="$theirs_ns" 'BEGIN { printf "%.2f", a / b }')"
printf '  %-28s %10s\n' "ours inside the process" "$ours_inner"

# --- 2. BuildReport -----------------------------------------------------------
# The payload of the ZIPu benchmark when its generator is there, so both
# benchmarks pack the same files; else real binaries stand in for the dump.
zipu_payload=$build/bench/zipu/payload
if [ ! -f "$zipu_payload/.complete" ] && [ -f "$here/../zipu/make_payload.py" ]; then
  rm -rf "$zipu_payload"
  python3 "$here/../zipu/make_payload.py" "$zipu_payload" && touch "$zipu_payload/.complete"
fi
if [ -f "$zipu_payload/.complete" ]; then
  dump=$zipu_payload/core.img log=$zipu_payload/crash.log reg=$zipu_payload/registry.txt
else
  payload=$work/payload
  mkdir -p "$payload"
  dump=$payload/Crash.dmp log=$payload/CrashLog.txt reg=$payload/Registry.txt
  want=$((dump_mb * 1024 * 1024))
  if [ ! -f "$dump" ] || [ "$(stat -c %s "$dump")" != "$want" ]; then
    # Minidump-like: real machine code and data, concatenated.
    find /usr/lib -type f \( -name '*.so*' -o -name '*.dll' -o -name '*.a' \) -size +100k 2>/dev/null | LC_ALL=C sort \
      | while read -r f; do cat "$f"; done | head -c "$want" >"$dump" || true
  fi
  if [ ! -f "$log" ]; then
    awk 'BEGIN { srand(7); for (i = 0; i < 30000; i++)
      printf "2024-05-%02d %02d:%02d:%02d.%03d [%d] %s layer %d: %d outlines merged in %d ms\r\n",
        1 + i % 28, i % 24, i % 60, (i * 7) % 60, i % 1000, 1 + i % 8,
        (i % 13 ? "INFO " : "WARN "), i % 97, int(rand() * 5000), int(rand() * 900) }' \
      | head -c $((2 * 1024 * 1024)) >"$log" || true
  fi
  head -c $((5 * 1024 * 1024)) "$ours" >"$reg"
fi

module=$work/module temp=$work/temp
rm -rf "$module" "$temp" && mkdir -p "$module" "$temp"
cp "$bin/fp_ver_no_product.exe" "$module/Editor.exe"
printf '[FilesToAdd]\r\nFile001=%s\r\nFile002=%s\r\nFile003=%s\r\n[RegistryToAdd]\r\nRegistry001=HKCU\\%s\\Group0\\Item1\r\n' \
  "$(winpath "$dump")" "$(winpath "$log")" "$(winpath "$reg")" "$key" >"$module/Faultpost.ini"

run_report() { "$emulator" "$bin/report-core.exe" --temp "$(winpath "$temp")" "$(winpath "$module")" Editor.exe; }
report_ns=$(best_of "$build_runs" run_report)
cp "$work/best.out" "$work/report.out"
archive=$(unixpath "$(awk -F'\t' '$1 == "archive" {print $2}' "$work/report.out")")
inner=$(awk -F'\t' '$1 == "build" {print $2}' "$work/report.out")
count=$(awk -F'\t' '$1 == "count" {print $2}' "$work/report.out")
unzip -tq "$archive" >/dev/null || { echo "report: our archive fails unzip -t" >&2; exit 1; }

# The same files for the other packers: exactly what the report packed.
mapfile -t files < <(awk -F'\t' '$1 == "attachment" && $4 == "1" {print $2}' "$work/report.out" | while read -r p; do unixpath "$p"; echo; done)
input=0
for f in "${files[@]}"; do input=$((input + $(stat -c %s "$f"))); done

zip_out=$work/zip9.zip sz_out=$work/7z9.zip
zip_ns=$(best_of "$build_runs" bash -c 'rm -f "$0"; zip -9 -q -j "$0" "${@}"' "$zip_out" "${files[@]}")
sz_ns=$(best_of "$build_runs" bash -c 'rm -f "$0"; 7z a -tzip -mx=9 "$0" "${@}"' "$sz_out" "${files[@]}")

row() { printf '  %-28s %10s %16s %8s\n' "$1" "$(seconds "$2")" "$3" "$(awk -v a="$3" -v b="$input" 'BEGIN { printf "%.3f", a / b }')"; }
echo
echo "BuildReport: $count files, $input bytes in (best of $build_runs, wall time incl. Wine start)"
printf '  %-28s %10s %16s %8s\n' "packer" "time (s)" "archive (bytes)" "ratio"
row "report-core (BuildReport)" "$report_ns" "$(stat -c %s "$archive")"
row "zip -9" "$zip_ns" "$(stat -c %s "$zip_out")"
row "7z a -tzip -mx=9" "$sz_ns" "$(stat -c %s "$sz_out")"
printf '  %-28s %10s\n' "BuildReport inside the process" "$inner"
