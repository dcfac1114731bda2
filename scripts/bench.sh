#!/usr/bin/env bash
# Runs every benchmark binary of a release build. Each benchmark runs five
# times and the median, mean and spread are printed: on a shared machine one
# run of a few milliseconds moves by a third from one minute to the next.
set -euo pipefail
dir="$1"
found=0
for b in "$dir"/bench/bench_*; do
  [ -f "$b" ] && [ -x "$b" ] || continue
  found=1
  echo "== $(basename "$b")"
  QT_QPA_PLATFORM=offscreen "$b" --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
done
[ $found -eq 1 ] || echo "no benchmarks built"
# Start-up against a bare Qt window, on a virtual display of its own.
if command -v xvfb-run >/dev/null && [ -x "$dir/bench/startup_watch" ]; then
  echo "== startup"
  bash "$(dirname "$0")/../bench/startup.sh" "$dir"
fi
# The command line against `cat` of the project's files.
if [ -x "$dir/bench/full_project" ]; then
  echo "== cli"
  bash "$(dirname "$0")/../bench/cli.sh" "$dir"
fi
