#!/usr/bin/env bash
# Runs the Windows suite (unit tests under Wine and every end-to-end group) several times in a row, optionally
# beside one busy process per core, and counts the runs that failed. Usage: soak.sh RUNS [--load]
# Expects a built windows preset (scripts/test.sh, or cmake --preset windows && cmake --build --preset windows).
set -uo pipefail
cd "$(dirname "$0")/.."

runs=${1:-10}
load=${2:-}
logs=build/soak-logs
mkdir -p "$logs"

busy=()
stop_load() {
    [[ ${#busy[@]} -eq 0 ]] || kill "${busy[@]}" 2>/dev/null
    wait "${busy[@]}" 2>/dev/null
    busy=()
}
trap stop_load EXIT
if [[ "$load" == "--load" ]]; then
    for _ in $(seq "$(nproc)"); do
        # At the tests' own priority: the point is to compete with them, not to yield to them.
        bash -c 'while :; do :; done' &
        busy+=($!)
    done
fi

failed=0
for i in $(seq "$runs"); do
    log="$logs/run-$i${load:+-loaded}.log"
    if ctest --preset windows >"$log" 2>&1; then
        echo "run $i: passed ($(grep -E 'Total Test time' "$log" | sed 's/.*= *//'))"
    else
        failed=$((failed + 1))
        echo "run $i: FAILED: $(grep -E '^\s+[0-9]+ - ' "$log" | sed 's/^ *//' | tr '\n' ' ')"
    fi
done
echo "$((runs - failed)) passed, $failed failed"
[[ $failed -eq 0 ]]
