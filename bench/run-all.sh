#!/usr/bin/env bash
# Runs every benchmark (bench/*/run.sh) against the given build folder.
# Usage: bench/run-all.sh BUILD_DIR [name ...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
build=$1; shift
names=("$@")
[ ${#names[@]} -gt 0 ] || names=($(cd "$here" && ls -d */ | tr -d /))
for n in "${names[@]}"; do
  [ -x "$here/$n/run.sh" ] || continue
  echo "== $n"
  "$here/$n/run.sh" "$build"
done
