#!/usr/bin/env bash
# ZIPu against zip -9 and 7z on a crash-report-like payload (a ~300 MB memory
# image, a 2 MB log, a 5 MB UTF-16 registry export), side by side in one run.
# Usage: bench/zipu/run.sh BUILD_DIR   (run-all.sh sets up the Wine environment)
# ZIPU_BENCH_RUNS=N sets the runs per method (default 3); min and median are shown.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "$1" && pwd)
runs=${ZIPU_BENCH_RUNS:-3}
wine=${WINE:-wine}
pack=$build/bin/zipu_pack.exe
work=$build/bench/zipu
payload=$work/payload
[ -f "$pack" ] || { echo "zipu: $pack is missing (build the zipu_pack target)" >&2; exit 1; }

mkdir -p "$work"
if [ ! -f "$payload/.complete" ]; then
    rm -rf "$payload"
    python3 "$here/make_payload.py" "$payload"
    touch "$payload/.complete"
fi
winpath() { printf 'Z:%s' "${1//\//\\}"; }
files=(core.img crash.log registry.txt)
nproc=$(nproc)

# Each method writes $work/out/<name>.zip; the command is timed as a whole,
# Wine's process start included for ZIPu.
declare -A cmd
cmd[zip9]="cd '$payload' && zip -9 -q -X '$work/out/zip9.zip' ${files[*]}"
cmd[7z]="cd '$payload' && 7z a -tzip -mx=9 '$work/out/7z.zip' ${files[*]} >/dev/null"
zipu() { echo "'$wine' '$pack' -d 0 $1 '$(winpath "$work/out/$2.zip")' '$(winpath "$payload")' >/dev/null"; }
cmd[t1]=$(zipu "-t 1" t1)
cmd[all]=$(zipu "-t 0" all)
cmd[t2]=$(zipu "-t 2" t2)
cmd[t4]=$(zipu "-t 4" t4)
# Sizes only, one run each: one deflate stream per file (no chunks), and other chunk sizes.
cmd[stream]=$(zipu "-t 1 -c 1073741824" stream)
cmd[c256k]=$(zipu "-t 0 -c 262144" c256k)
cmd[c4m]=$(zipu "-t 0 -c 4194304" c4m)
timed=(zip9 7z t1 all t2 t4)
once=(stream c256k c4m)

# Wall time, and the processor time of the command's processes (user + system,
# from the shell's "times"): on a busy shared machine the wall times alone
# cannot tell a slow packer from a starved one.
declare -A times cpus
run_one() {
    local name=$1 start end usage
    rm -f "$work/out/$name.zip"
    start=$(date +%s.%N)
    usage=$(bash -c "${cmd[$name]} && times" | tail -1) || { echo "zipu: $name failed" >&2; exit 1; }
    end=$(date +%s.%N)
    times[$name]+="$(awk -v a="$start" -v b="$end" 'BEGIN { printf "%.3f", b - a }') "
    cpus[$name]+="$(echo "$usage" | awk '{ n = 0; for (i = 1; i <= 2; ++i) { split($i, t, /[ms]/); n += t[1] * 60 + t[2] } printf "%.3f", n }') "
}
rm -rf "$work/out"
mkdir -p "$work/out"
load_before=$(cut -d' ' -f1-3 /proc/loadavg)
# Rounds alternate the methods, so a burst of load on the shared machine
# does not fall on one method only. 7z, by far the slowest, runs in the first
# ZIPU_BENCH_7Z_RUNS rounds only (default 1).
runs_7z=${ZIPU_BENCH_7Z_RUNS:-1}
for round in $(seq "$runs"); do
    for name in "${timed[@]}"; do
        [ "$name" = 7z ] && [ "$round" -gt "$runs_7z" ] && continue
        run_one "$name"
    done
done
for name in "${once[@]}"; do run_one "$name"; done
for name in t1 all stream; do
    unzip -tq "$work/out/$name.zip" >/dev/null || { echo "zipu: $name.zip does not test clean" >&2; exit 1; }
done

stat_of() { # min|median of a list of numbers
    local sorted
    sorted=($(printf '%s\n' $2 | sort -g))
    if [ "$1" = min ]; then echo "${sorted[0]}"; else echo "${sorted[$(( ${#sorted[@]} / 2 ))]}"; fi
}
size_of() { stat -c %s "$work/out/$1.zip"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'; }

input=$(cd "$payload" && du -cb "${files[@]}" | tail -1 | cut -f1)
echo "payload: $input bytes in ${#files[@]} files; $nproc hardware threads; $runs runs per timed method" \
     "(7z: $runs_7z); load average before: $load_before, after: $(cut -d' ' -f1-3 /proc/loadavg)"
printf '%-30s %9s %9s %9s %12s %11s %11s\n' method "min s" "median s" "cpu s" "size" "time/zip-9" "size/zip-9"
zip_median=$(stat_of median "${times[zip9]}")
zip_min=$(stat_of min "${times[zip9]}")
label() {
    case $1 in
    zip9) echo "zip -9" ;;
    7z) echo "7z a -tzip -mx=9" ;;
    t1) echo "ZIPu 1 thread" ;;
    all) echo "ZIPu all cores ($nproc)" ;;
    t2) echo "ZIPu 2 threads" ;;
    t4) echo "ZIPu 4 threads" ;;
    stream) echo "ZIPu one stream per file" ;;
    c256k) echo "ZIPu chunk 256 KiB, all cores" ;;
    c4m) echo "ZIPu chunk 4 MiB, all cores" ;;
    esac
}
for name in "${timed[@]}" "${once[@]}"; do
    mn=$(stat_of min "${times[$name]}")
    md=$(stat_of median "${times[$name]}")
    printf '%-30s %9.2f %9.2f %9.2f %12d %11s %11s\n' "$(label "$name")" "$mn" "$md" \
        "$(stat_of median "${cpus[$name]}")" "$(size_of "$name")" \
        "$(ratio "$md" "$zip_median")" "$(ratio "$(size_of "$name")" "$(size_of zip9)")"
done
echo
echo "all cores vs zip -9, time:  median $(ratio "$(stat_of median "${times[all]}")" "$zip_median")," \
     "min $(ratio "$(stat_of min "${times[all]}")" "$zip_min") (target <= 0.55)"
echo "all cores vs one stream, size: $(ratio "$(size_of all)" "$(size_of stream)") (target <= 1.005)"
echo "all cores vs 1 thread, size:   $(ratio "$(size_of all)" "$(size_of t1)")"
echo "all times (s): $(for n in "${timed[@]}"; do printf '%s=[%s] ' "$n" "${times[$n]% }"; done)"
echo "cpu times (s): $(for n in "${timed[@]}"; do printf '%s=[%s] ' "$n" "${cpus[$n]% }"; done)"
