#!/usr/bin/env bash
# Builds the fuzz preset, seeds a fresh corpus and runs the WAVE parser fuzzer for a bounded number of executions.
# Exits non-zero on any finding; the crashing input is left in build/fuzz/wave-findings/.
# TORVIX_FUZZ_RUNS overrides the number of executions (default 2000000, capped at 60 s).
set -euo pipefail

cd "$(dirname "$0")/.."
runs="${TORVIX_FUZZ_RUNS:-2000000}"
out=build/fuzz
corpus="$out/wave-corpus"
findings="$out/wave-findings"
log="$out/wave-fuzz.log"

cmake --preset fuzz
cmake --build --preset fuzz

rm -rf "$corpus" "$findings"
mkdir -p "$corpus" "$findings"
"$out/tests/fuzz/wave_seeds" "$corpus"

start=$(date +%s%N)
status=0
"$out/tests/fuzz/wave_fuzz" -runs="$runs" -max_total_time=60 -print_final_stats=1 \
    -artifact_prefix="$findings/" "$corpus" >"$log" 2>&1 || status=$?
tenths=$((($(date +%s%N) - start) / 100000000))

executions=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -n 1)
found=$(find "$findings" -type f | wc -l)
if [ "$status" -ne 0 ] || [ "$found" -ne 0 ]; then
    grep -E -m1 -A20 "ERROR: |broken invariant|deadly signal" "$log" >&2 || tail -n 40 "$log" >&2
    echo "wave_fuzz: FAILED (exit $status, $found finding(s)) after ${executions:-?} executions; see $log and $findings/" >&2
    exit 1
fi
echo "wave_fuzz: ${executions:-?} executions in $((tenths / 10)).$((tenths % 10)) s, no findings"
