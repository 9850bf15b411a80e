#!/usr/bin/env bash
# Builds the fuzz preset, seeds fresh corpora and runs the WAVE parser, save-file loader and player-file
# fuzzers for a bounded number of executions each. Exits non-zero on any finding; the crashing input is left in
# build/fuzz/<name>-findings/.
# TORVIX_FUZZ_RUNS overrides the number of WAVE executions (default 2000000, the loader 1/400 of it, the player's
# file 1/10; each capped at 60 s).
set -euo pipefail

cd "$(dirname "$0")/.."
runs="${TORVIX_FUZZ_RUNS:-2000000}"
out=build/fuzz

cmake --preset fuzz
cmake --build --preset fuzz

# run_fuzzer NAME RUNS [libFuzzer options]: a fresh corpus from NAME_seeds, then a bounded run of NAME_fuzz.
run_fuzzer() {
    local name=$1 count=$2
    shift 2
    local corpus="$out/$name-corpus" findings="$out/$name-findings" log="$out/$name-fuzz.log"
    rm -rf "$corpus" "$findings"
    mkdir -p "$corpus" "$findings"
    "$out/tests/fuzz/${name}_seeds" "$corpus"

    local start status=0
    start=$(date +%s%N)
    "$out/tests/fuzz/${name}_fuzz" -runs="$count" -max_total_time=60 -print_final_stats=1 \
        -artifact_prefix="$findings/" "$@" "$corpus" >"$log" 2>&1 || status=$?
    local tenths=$((($(date +%s%N) - start) / 100000000))

    local executions found
    executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
    found=$(find "$findings" -type f | wc -l)
    if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
        grep -E -m1 -A20 "ERROR: |broken invariant|deadly signal" "$log" >&2 || tail -n 40 "$log" >&2
        echo "${name}_fuzz: FAILED (exit $status, $found finding(s)) after ${executions:-?} executions; see $log and $findings/" >&2
        return 1
    fi
    echo "${name}_fuzz: ${executions:-?} executions in $((tenths / 10)).$((tenths % 10)) s, no findings"
}

run_fuzzer wave "$runs"
# Each loader run redraws and floods a board of up to 127 x 127 cells, a few hundred runs a second; a
# source put outside the board by a broken check was found within 2000.
run_fuzzer save "$((runs / 400))" -max_len=65600 -use_value_profile=1
# A read, two writes and two more reads of a file of up to 256 KiB each run.
run_fuzzer player "$((runs / 10))" -max_len=8192 -use_value_profile=1
