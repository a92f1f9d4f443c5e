#!/usr/bin/env bash
# A tiny tree whose storage core includes a bound control, and one where two subsystems meet:
# the include check must fail on both, and pass on the same tree put right.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/data" "$tree/src/binding" "$tree/src/recipes" "$tree/src/balance" "$tree/tools"
echo '#include "data/recordset.h"' > "$tree/src/binding/datacontrol.h"
echo '#include "binding/datacontrol.h"' > "$tree/src/data/recordset.h"
if python3 "$check" "$tree" > /dev/null; then echo "an upward include passed"; exit 1; fi
echo '' > "$tree/src/data/recordset.h"
python3 "$check" "$tree" > /dev/null || { echo "a sound tree was refused"; exit 1; }
echo '#include "balance/frmbalance.h"' > "$tree/src/recipes/frmrecipes.h"
if python3 "$check" "$tree" > /dev/null; then echo "a sideways include passed"; exit 1; fi
echo "the include check refuses upward and sideways includes"
