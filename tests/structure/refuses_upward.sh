#!/usr/bin/env bash
# A tiny tree whose storage core includes a bound control, one where two subsystems meet, one where
# the costing includes a bound control, and one where a window includes a tool's header by its bare
# name through an include folder: the include check must fail on each, and pass on the same tree put
# right.
set -euo pipefail
check="$1"
tree="$(mktemp -d)"
trap 'rm -rf "$tree"' EXIT
mkdir -p "$tree/src/data" "$tree/src/binding" "$tree/src/costing" "$tree/src/recipes" "$tree/src/balance" "$tree/tools/newdb"
echo '#include "data/recordset.h"' > "$tree/src/binding/datacontrol.h"
echo '#include "binding/datacontrol.h"' > "$tree/src/data/recordset.h"
if python3 "$check" "$tree" > /dev/null; then echo "an upward include passed"; exit 1; fi
echo '' > "$tree/src/data/recordset.h"
python3 "$check" "$tree" > /dev/null || { echo "a sound tree was refused"; exit 1; }
echo '#include "balance/frmbalance.h"' > "$tree/src/recipes/frmrecipes.h"
if python3 "$check" "$tree" > /dev/null; then echo "a sideways include passed"; exit 1; fi
echo '' > "$tree/src/recipes/frmrecipes.h"
echo '#include "binding/datacontrol.h"' > "$tree/src/costing/recipecosting.h"
if python3 "$check" "$tree" > /dev/null; then echo "the costing including a bound control passed"; exit 1; fi
echo '#include "data/recordset.h"' > "$tree/src/costing/recipecosting.h"
python3 "$check" "$tree" > /dev/null || { echo "the costing including the storage core was refused"; exit 1; }
echo '#include "costing/recipecosting.h"' > "$tree/src/recipes/frmrecipes.h"
python3 "$check" "$tree" > /dev/null || { echo "a window including the costing was refused"; exit 1; }
echo '' > "$tree/src/recipes/frmrecipes.h"
echo '' > "$tree/tools/newdb/schema.h"
echo '#include "schema.h"' > "$tree/src/recipes/frmrecipes.cpp"
cat > "$tree/compile_commands.json" <<JSON
[{"directory": "$tree", "file": "src/recipes/frmrecipes.cpp",
  "command": "c++ -I$tree/src -I$tree/tools/newdb -c src/recipes/frmrecipes.cpp"}]
JSON
if python3 "$check" "$tree" "$tree/compile_commands.json" > /dev/null; then
    echo "a bare include into tools/ passed"; exit 1
fi
echo '' > "$tree/src/recipes/frmrecipes.cpp"
python3 "$check" "$tree" "$tree/compile_commands.json" > /dev/null || { echo "a sound tree was refused"; exit 1; }
echo "the include check refuses upward, sideways, too wide and bare includes into another layer"
