#!/usr/bin/env bash
# tessel-cli on the benchmarks' full project against `cat` of the project's
# files: the medians of the processor time of RUNS interleaved runs of each
# and their ratio, for compile, check, mib and eds, and for --version; last,
# a Qt Core program that does nothing (bench/qt_core_reference), the floor
# under any command of a Qt program.
#   bench/cli.sh [BUILD_DIR] [RUNS]      (default build/release, 21)
set -euo pipefail
build=${1:-build/release}
runs=${2:-21}
cli="$build/tessel-cli"
for f in "$cli" "$build/bench/full_project" "$build/bench/cputime" "$build/bench/qt_core_reference"; do
  [ -x "$f" ] || { echo "missing $f (build the release preset: make bench)" >&2; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/bench/full_project" "$work/project"
files=("$work"/project/*.xml)

# Processor time (user + system) of one run of the command in microseconds,
# its output thrown away: unlike the wall clock, other load on the machine
# hardly moves it.
run_ms() { "$build/bench/cputime" "$@"; }
median() { sort -n | awk '{v[NR]=$1} END {print (NR % 2) ? v[(NR+1)/2] : (v[NR/2] + v[NR/2+1]) / 2}'; }

printf '%-22s %12s %12s %7s\n' "command" "program" "cat" "ratio"
for command in compile check mib eds version qt-core; do
  case $command in
    compile|check) args=("$command" "$work/project") ;;
    mib|eds) args=("$command" "$work/project" "$work/out.$command") ;;
    version) args=(--version) ;;
  esac
  program=("$cli" "${args[@]}")
  [ "$command" = qt-core ] && program=("$build/bench/qt_core_reference")
  run_ms "${program[@]}" >/dev/null; run_ms cat "${files[@]}" >/dev/null # warm-up
  a=(); b=()
  for ((i = 0; i < runs; i++)); do
    a+=("$(run_ms "${program[@]}")")
    b+=("$(run_ms cat "${files[@]}")")
  done
  ma=$(printf '%s\n' "${a[@]}" | median)
  mb=$(printf '%s\n' "${b[@]}" | median)
  awk -v c="$command" -v a="$ma" -v b="$mb" 'BEGIN {printf "%-22s %10.2f ms %10.2f ms %7.2f\n", c, a / 1000, b / 1000, a / b}' 
done
