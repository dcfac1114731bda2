#!/bin/bash
# Kills `tessel-cli compile` with SIGKILL at random moments and checks after
# every round that the project's bin/ holds a matching pair of bank images
# (both from the same compile). The project alternates between two variants
# whose bank1.bin and bank2.bin both differ, so a mixed pair shows.
#
#   scripts/bank-pair-kill-loop.sh [TESSEL_CLI] [ROUNDS]
#
# Exits 1 when any round left a mixed or incomplete pair.
set -u
cli=${1:-build/dev/tessel-cli}
rounds=${2:-300}
[ -x "$cli" ] || { echo "no tessel-cli at $cli" >&2; exit 2; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

sdo() { # $1: rows
    printf '<EtherNetIP_to_SDO_CANopen><SDO_Read>%s</SDO_Read><SDO_Write/></EtherNetIP_to_SDO_CANopen>' "$1"
}
row() { # $1: index
    printf '<row Index="%s" SubIndex="1" NByte="2" Address_B1="10" Address_B2="11" Address_B3="" Address_B4="" Mnemonic="x"/>' "$1"
}
variant() { # $1: a or b -> the project's SDO server file
    if [ "$1" = a ]; then sdo "$(row 0x2000)"; else sdo "$(row 0x2001)$(row 0x2002)"; fi
}
pair_of() { # $1: project folder -> "md5(bank1) md5(bank2)"
    echo "$(md5sum < "$1/bin/bank1.bin" 2>/dev/null | cut -c1-32) $(md5sum < "$1/bin/bank2.bin" 2>/dev/null | cut -c1-32)"
}

# The two pairs a compile can leave.
for v in a b; do
    mkdir -p "$work/ref-$v"
    variant $v > "$work/ref-$v/SDO_Server_CANopen.xml"
    "$cli" compile "$work/ref-$v" > /dev/null || { echo "reference compile failed" >&2; exit 2; }
done
pair_a=$(pair_of "$work/ref-a")
pair_b=$(pair_of "$work/ref-b")
[ "$pair_a" != "$pair_b" ] || { echo "the variants give the same images" >&2; exit 2; }
set -- $pair_a; a1=$1; a2=$2
set -- $pair_b; b1=$1; b2=$2
[ "$a1" != "$b1" ] && [ "$a2" != "$b2" ] || { echo "each bank must differ between the variants" >&2; exit 2; }

# How long one compile takes, so that the kills fall across the whole run.
project="$work/project"
mkdir -p "$project"
start=$(date +%s%N)
for i in 1 2 3 4 5; do variant a > "$project/SDO_Server_CANopen.xml"; "$cli" compile "$project" > /dev/null; done
span_us=$(( ($(date +%s%N) - start) / 5000 ))

mixed=0 killed=0 finished=0
for ((round = 1; round <= rounds; round++)); do
    if ((round % 2)); then variant b; else variant a; fi > "$project/SDO_Server_CANopen.xml"
    "$cli" compile "$project" > /dev/null 2>&1 &
    pid=$!
    delay_us=$((RANDOM * 32768 + RANDOM))
    delay_us=$((delay_us % (span_us + 1)))
    sleep "$(printf '0.%06d' "$delay_us")"
    if kill -9 "$pid" 2>/dev/null; then killed=$((killed + 1)); else finished=$((finished + 1)); fi
    wait "$pid" 2>/dev/null
    now=$(pair_of "$project")
    if [ "$now" != "$pair_a" ] && [ "$now" != "$pair_b" ]; then
        mixed=$((mixed + 1))
        echo "round $round: mixed or incomplete pair: $now" >&2
    fi
done
leftovers=$(find "$project" -mindepth 1 -maxdepth 1 -name '.bin.*' | wc -l)
echo "rounds: $rounds, killed: $killed, finished before the kill: $finished, one compile: ${span_us} us"
echo "mixed pairs: $mixed, leftover folders after the last round: $leftovers"
[ "$mixed" -eq 0 ]
