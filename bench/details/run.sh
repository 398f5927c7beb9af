#!/usr/bin/env bash
# The file viewer on a 128 KiB file: text view, the dump set at once and the
# dump appended line by line, figures side by side.
# Usage: bench/details/run.sh BUILD_DIR   (run-all.sh sets up the Wine environment)
set -euo pipefail
build=$(cd "$1" && pwd)
exe=$build/bin/fp-bench-viewer.exe
[ -f "$exe" ] || { echo "details: $exe missing (build fp_bench_viewer)" >&2; exit 1; }
"${WINE:-wine}" "$exe" | tr -d '\r'
