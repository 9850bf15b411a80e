#!/usr/bin/env bash
# Sets up everything and runs every test: formatting, native unit tests (plain and sanitized), the sound
# player's tests under ThreadSanitizer, the bounded fuzz run, the Windows program's end-to-end tests under
# Wine, and the Release builds.
set -euo pipefail
cd "$(dirname "$0")/.."

bash scripts/setup.sh test

jobs=$(nproc)
logs=build/test-logs
mkdir -p "$logs"
passed=0
failed=0

# Runs one CTest preset and adds its counts to the totals.
run_ctest() {
    local preset=$1 log="$logs/$1.log" status=0
    ctest --preset "$preset" 2>&1 | tee "$log" || status=1
    local line
    line=$(grep -E '[0-9]+% tests passed, [0-9]+ tests? failed out of [0-9]+' "$log" | tail -n 1 || true)
    if [[ -z "$line" ]]; then
        echo "ctest --preset $preset printed no summary" >&2
        failed=$((failed + 1))
        return 1
    fi
    local total bad
    total=$(sed -E 's/.* out of ([0-9]+).*/\1/' <<<"$line")
    bad=$(sed -E 's/.* ([0-9]+) tests? failed.*/\1/' <<<"$line")
    passed=$((passed + total - bad))
    failed=$((failed + bad))
    return $status
}

build_preset() {
    cmake --preset "$1" >"$logs/$1-configure.log" || { cat "$logs/$1-configure.log"; return 1; }
    cmake --build --preset "$1" -j "$jobs"
}

status=0

echo "== formatting"
files=$(git ls-files '*.cpp' '*.h')
if ! clang-format --dry-run -Werror $files; then
    echo "Formatting differs: run clang-format -i on the files above." >&2
    failed=$((failed + 1))
    status=1
fi

echo "== native unit tests"
build_preset native && run_ctest native || status=1

echo "== native unit tests under AddressSanitizer and UndefinedBehaviorSanitizer"
build_preset native-asan && run_ctest native-asan || status=1

echo "== the sound player's tests under ThreadSanitizer"
build_preset native-tsan && run_ctest native-tsan || status=1

echo "== fuzzing the WAVE parser and the save-file loader"
if bash scripts/fuzz.sh; then passed=$((passed + 1)); else failed=$((failed + 1)); status=1; fi

echo "== Windows program under Wine"
build_preset windows && run_ctest windows || status=1

echo "== Release builds, native and Windows, with their unit tests"
# Full optimisation makes compilers warn where the other builds do not; the end-to-end tests above cover the exe.
build_preset native-release && run_ctest native-release || status=1
build_preset windows-release && run_ctest windows-release || status=1

echo "total: $passed passed, $failed failed"
exit $status
