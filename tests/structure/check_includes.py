#!/usr/bin/env python3
"""Refuses an #include that points up or sideways between the program's layers.

Layers, lowest first: platform <- data <- binding <- subsystems <- app. A folder may include its
own headers and those of lower layers; the subsystems never include each other. tools/ sees the
storage core only. Usage: check_includes.py ROOT (the folder holding src/ and tools/).
"""
import pathlib
import re
import sys

RANKS = {"platform": 0, "data": 1, "binding": 2, "purchases": 3, "recipes": 3, "balance": 3,
         "backup": 3, "exchange": 3, "app": 4}
TOOLS_MAY_INCLUDE = {"data"}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def allowed(owner: str, target: str) -> bool:
    if owner == target:
        return True
    if owner == "tools":
        return target in TOOLS_MAY_INCLUDE
    if target not in RANKS:
        return False
    return RANKS[target] < RANKS[owner]


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    faults = []
    checked = 0
    for top in ("src", "tools"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            owner = path.relative_to(root / top).parts[0] if top == "src" else "tools"
            if top == "src" and owner not in RANKS:
                faults.append(f"{path}: folder '{owner}' has no place among the layers")
                continue
            for target_path in INCLUDE.findall(path.read_text(encoding="utf-8")):
                checked += 1
                if "/" not in target_path:
                    continue  # a header beside the file
                target = target_path.split("/")[0]
                if not allowed(owner, target):
                    faults.append(f"{path}: {owner} may not include \"{target_path}\"")
    for fault in faults:
        print(fault)
    print(f"{checked} includes read, {len(faults)} pointing the wrong way")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
