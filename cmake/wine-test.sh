#!/bin/sh
# Runs a test program under Wine: wine-test.sh WINE PROGRAM [ARGUMENT...].
# Now and then Wine fails a program that is just starting, while another
# starts beside it (the tests run two at a time). Either the test program
# itself ends before it prints anything (every test program prints its
# banner first), or a program it starts fails to start with Windows error
# 1359, an internal error that no test expects. Such a run is tried again,
# twice at most. Any other run stands as it ran.
wine=$1
shift
out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
notes=""
for attempt in 1 2 3; do
    "$wine" "$@" >"$out" 2>"$err"
    rc=$?
    [ "$rc" -eq 0 ] || [ "$attempt" -eq 3 ] && break
    if [ ! -s "$out" ]; then
        why="before printing anything"
    elif grep -q "(error 1359)" "$out" "$err"; then
        why="after a program failed to start (error 1359)"
    else
        break
    fi
    notes="${notes}wine-test.sh: run $attempt ended with $rc $why; run again
"
done
cat "$out"
printf '%s' "$notes" >&2
cat "$err" >&2
exit "$rc"
