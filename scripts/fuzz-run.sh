#!/bin/bash
# Runs every fuzz target for SECONDS seconds from the seed corpus and prints
# each target's executions per second.
#   scripts/fuzz-run.sh BUILD_DIR SECONDS
# New inputs go to BUILD_DIR/corpus/<target>; the seeds in fuzz/corpus stay as
# they are. Crashes are written to BUILD_DIR/crashes/ and end the script with 1.
set -u
build=${1:-build/fuzz}
seconds=${2:-60}
root=$(cd "$(dirname "$0")/.." && pwd)
status=0
summary=""
mkdir -p "$build/crashes"
for exe in "$build"/fuzz/fuzz_*; do
    [ -f "$exe" ] && [ -x "$exe" ] || continue
    target=$(basename "$exe"); target=${target#fuzz_}
    corpus="$build/corpus/$target"
    mkdir -p "$corpus"
    log="$build/fuzz-$target.log"
    seeds=()
    [ -d "$root/fuzz/corpus/$target" ] && seeds=("$root/fuzz/corpus/$target")
    echo "== $target ($seconds s)"
    if ! "$exe" -max_total_time="$seconds" -print_final_stats=1 -artifact_prefix="$build/crashes/$target-" \
            "$corpus" "${seeds[@]}" > "$log" 2>&1; then
        echo "   FAILED, see $log"
        status=1
    fi
    runs=$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$log" | grep -o '[0-9]*$')
    secs=$(grep -o 'stat::average_exec_per_sec: *[0-9]*' "$log" | grep -o '[0-9]*$')
    cov=$(grep -o 'cov: [0-9]*' "$log" | tail -1)
    summary+=$(printf '%-16s %8s exec/s %10s runs  %s' "$target" "${secs:-?}" "${runs:-?}" "$cov")$'\n'
done
echo
printf '%s' "$summary"
exit $status
