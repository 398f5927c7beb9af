# The rows of the merge-engine table, shared by run.sh (under Wine) and
# native.sh: source it, print merge_table_header, then merge_table_row JOB
# OUTPUT for each job, OUTPUT being what merge_fresh_runs (or
# "seamwright-bench-merge run") printed.
# Columns: our engine on every core (seconds, peak heap MiB, area), on one
# thread and on two (seconds), the reference (seconds, MiB, area); "x" is
# reference / our one thread (both single-threaded), "two" our one thread /
# two threads, "cores" our one thread / every core.

merge_table_header() {
  printf '%-20s | %8s %7s %16s | %8s %8s | %8s %7s %16s | %6s %5s %5s' "job" "shipped" "MiB" "area" \
    "1 thread" "2 thread" "referenc" "MiB" "area" "x" "two" "cores"
}

is_seconds() { [[ "$1" =~ ^[0-9.]+$ ]]; }

ratio() { awk -v a="$1" -v b="$2" 'BEGIN { printf("%.2f", (b > 0) ? a / b : 0) }'; }

merge_table_row() {
  local job=$1 out=$2 s_time s_mib s_area o_time t_time r_time r_mib r_area x=- two=- cores=-
  read -r _ s_time s_mib s_area _ <<<"$(grep '^shipped' <<<"$out")"
  read -r _ o_time _ <<<"$(grep '^one-thread' <<<"$out")"
  read -r _ t_time _ <<<"$(grep '^two-threads' <<<"$out")"
  read -r _ r_time r_mib r_area _ <<<"$(grep '^reference' <<<"$out")"
  is_seconds "$s_time" || { s_mib=-; s_area=-; }
  is_seconds "$r_time" || { r_mib=-; r_area=-; }
  is_seconds "$o_time" && is_seconds "$r_time" && x=$(ratio "$r_time" "$o_time")
  is_seconds "$o_time" && is_seconds "$t_time" && two=$(ratio "$o_time" "$t_time")
  is_seconds "$o_time" && is_seconds "$s_time" && cores=$(ratio "$o_time" "$s_time")
  printf '%-20s | %8s %7s %16s | %8s %8s | %8s %7s %16s | %6s %5s %5s' "$job" "$s_time" "${s_mib:--}" \
    "${s_area:--}" "${o_time:--}" "${t_time:--}" "${r_time:--}" "${r_mib:--}" "${r_area:--}" "$x" "$two" "$cores"
}

# merge_fresh_runs N JOB COMMAND...: each engine of JOB in a process of its
# own ("COMMAND run-one JOB ENGINE"), the engines in turn, N rounds, and the
# fastest line of each. The worker merges once per process: a merge in a
# process that merged before would start with memory already touched.
merge_fresh_runs() {
  local n=$1 job=$2 round engine
  shift 2
  for ((round = 0; round < n; round++)); do
    for engine in shipped one-thread two-threads reference; do
      "$@" run-one "$job" "$engine" | tr -d '\r'
    done
  done | awk '$2 ~ /^[0-9.]+$/ { if (!($1 in best) || $2 + 0 < time[$1]) { best[$1] = $0; time[$1] = $2 + 0 } next }
              !($1 in best) { best[$1] = $0 }
              END { for (e in best) print best[e] }'
}
