#!/usr/bin/env bash
# Sets Vorn up with what the tests need and builds it, checks that every source follows
# .clang-format, and runs the whole test suite through CTest; then builds it again with
# AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/) and runs the suite once more there;
# between the two, the long work's own tests built with ThreadSanitizer (build-tsan/).
# Extra arguments go to both ctest runs (e.g. -R tst_recordset). Each run ends with the list of the
# tests skipped and why (a missing fixture, or something the machine lacks); with
# VORN_REQUIRE_FIXTURES=1 (as CI runs it) a missing fixture fails its test instead.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests

# Formatting first: a difference fails the run before the long part starts.
mapfile -d '' sources < <(find src tools tests bench -type f \( -name '*.h' -o -name '*.cpp' \) -print0 | sort -z)
if ! clang-format --dry-run --Werror "${sources[@]}"; then
    echo "test: the sources above differ from .clang-format; run clang-format -i on them" >&2
    exit 1
fi
echo "test: ${#sources[@]} sources follow .clang-format"

# Runs the suite of a build folder; then lists what was skipped, whether it passed or not.
run_suite() {
    local build="$1" output status=0
    shift
    output="$(mktemp)"
    ctest --test-dir "$build" --output-on-failure "$@" | tee "$output" || status=$?
    scripts/skipped_tests.py "$output" "$build"
    rm -f "$output"
    return "$status"
}

jobs="$(nproc)"
run_suite build -j"$jobs" "$@"

echo "test: the long work's own tests built with ThreadSanitizer"
# Only the worker's tests: the rest of the suite runs no thread of Vorn's own. die_after_fork=0:
# the fixture starts newdb through QProcess, whose child only execs it.
cmake -S . -B build-tsan -DVORN_SANITIZE_THREAD=ON -DCMAKE_BUILD_TYPE=RelWithDebInfo > /dev/null
cmake --build build-tsan -j"$jobs" --target newdb tst_longwork tst_yieldingwrite
TSAN_OPTIONS="halt_on_error=1 die_after_fork=0 suppressions=$PWD/tests/tsan.supp" \
    run_suite build-tsan -R '^tst_(longwork|yieldingwrite)$'

echo "test: the same suite built with AddressSanitizer and UndefinedBehaviorSanitizer"
cmake -S . -B build-asan -DVORN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug > /dev/null
cmake --build build-asan -j"$jobs"
ASAN_OPTIONS="detect_leaks=1:abort_on_error=1" UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1" \
    run_suite build-asan -j"$jobs" "$@"
