#!/usr/bin/env bash
# Runs the sample board job through the real worker and engine, and leaves
# the result as text and as a picture in BUILD_DIR/demo.
# Usage: tools/seamwright-host/demo.sh BUILD_DIR   (Wine set up by ./run demo)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$(cd "${1:?usage: demo.sh BUILD_DIR}" && pwd)
out="$build/demo"
mkdir -p "$out"

# Windows paths for the tool; Wine maps the Unix root to drive Z:.
winpath() { winepath -w "$1" 2>/dev/null || echo "Z:${1//\//\\}"; }

job="$here/samples/board.job"
echo "Seamwright: the sample board through the real worker and engine"
echo "  job:     $job"
wine "$build/bin/seamwright-host.exe" --summary \
  --out "$(winpath "$out/board.txt")" --svg "$(winpath "$out/board.svg")" "$(winpath "$job")" |
  tr -d '\r' | sed 's/^/  /'
echo "  text:    $out/board.txt"
echo "  picture: $out/board.svg"
if command -v rsvg-convert >/dev/null; then
  rsvg-convert -o "$out/board.png" "$out/board.svg" && echo "           $out/board.png"
elif command -v convert >/dev/null; then
  convert "$out/board.svg" "$out/board.png" && echo "           $out/board.png"
fi
