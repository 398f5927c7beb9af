#!/bin/sh
# Runs a test program under Wine: wine-test.sh WINE PROGRAM [ARGUMENT...].
# Now and then Wine ends a program that is just starting, while another
# starts beside it (the tests run two at a time), before it prints
# anything; every test program prints its banner first. Such a run is tried
# again, twice at most. A run that printed anything stands as it ran.
wine=$1
shift
out=$(mktemp) && err=$(mktemp) || exit 1
trap 'rm -f "$out" "$err"' EXIT
notes=""
for attempt in 1 2 3; do
    "$wine" "$@" >"$out" 2>"$err"
    rc=$?
    if [ "$rc" -eq 0 ] || [ -s "$out" ] || [ "$attempt" -eq 3 ]; then
        break
    fi
    notes="${notes}wine-test.sh: run $attempt ended with $rc before printing anything; run again
"
done
cat "$out"
printf '%s' "$notes" >&2
cat "$err" >&2
exit "$rc"
