#!/usr/bin/env bash
# Start-up of tessel against a bare Qt window with one 500 x 9 table, built
# beside it with the same Qt: start -> window mapped and peak memory then,
# medians of RUNS interleaved runs and the median of the ratios pair by pair.
#   bench/startup.sh [BUILD_DIR] [RUNS]      (default build/release, 15)
# Runs on a virtual X display of its own (xvfb-run) with a fresh program
# folder, so the user's settings and display are never touched.
set -euo pipefail
build=${1:-build/release}
runs=${2:-15}
for f in "$build/tessel" "$build/bench/startup_watch" "$build/bench/startup_reference"; do
  [ -x "$f" ] || { echo "missing $f (build the release preset: make bench)" >&2; exit 1; }
done
home=$(mktemp -d)
trap 'rm -rf "$home"' EXIT
mkdir -m 700 "$home/runtime"
export XDG_RUNTIME_DIR="$home/runtime" QT_QPA_PLATFORM=xcb
unset SESSION_MANAGER
xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
  "$build/bench/startup_watch" "$runs" "$build/tessel" --home "$home" -- "$build/bench/startup_reference"
