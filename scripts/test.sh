#!/usr/bin/env bash
# Sets Vorn up with what the tests need, builds it and runs the whole test suite through CTest.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --tests
ctest --test-dir build --output-on-failure -j"$(nproc)" "$@"
