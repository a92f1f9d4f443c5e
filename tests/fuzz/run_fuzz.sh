#!/usr/bin/env bash
# Builds the decimal fuzz target with clang (libFuzzer, ASan, UBSan), fuzzes for a while from a
# small seed corpus, then checks every input of the corpus against Python's decimal module.
# Usage: run_fuzz.sh SOURCE_DIR WORK_DIR [SECONDS]
set -euo pipefail
source_dir="$1"
work="$2"
seconds="${3:-20}"
mkdir -p "$work/corpus"
clang++ -std=c++20 -g -O1 -fPIC -fsanitize=fuzzer,address,undefined -I"$source_dir/src" \
    $(pkg-config --cflags Qt6Core) "$source_dir/tests/fuzz/fuzz_decimal.cpp" "$source_dir/src/data/decimal.cpp" \
    $(pkg-config --libs Qt6Core) -o "$work/fuzz_decimal"
i=0
for seed in "7.5" " -0.25 " "+3" "79228162514264337593543950335" "0.00000000000000000000000000005" \
            "1.5e3" "1,5" "." "-" "12." ".5" "١٢" "1 2"; do
    printf '%s' "$seed" > "$work/corpus/seed$i"
    i=$((i + 1))
done
"$work/fuzz_decimal" -max_total_time="$seconds" -max_len=64 -print_final_stats=1 "$work/corpus" 2>"$work/fuzz.log" \
    || { tail -40 "$work/fuzz.log"; exit 1; }
grep -E 'stat::number_of_executed_units|stat::new_units_added' "$work/fuzz.log" || true
VORN_FUZZ_DUMP=1 "$work/fuzz_decimal" "$work"/corpus/* 2>/dev/null | python3 "$source_dir/tests/fuzz/check_accepted.py"
