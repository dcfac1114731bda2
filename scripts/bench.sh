#!/usr/bin/env bash
# Runs every benchmark binary of a release build.
set -euo pipefail
dir="$1"
found=0
for b in "$dir"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b"
done
[ $found -eq 1 ] || echo "no benchmarks built"
