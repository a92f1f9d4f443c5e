#!/usr/bin/env python3
"""Build files as CMake reads them: a C++ formatter run over a CMakeLists.txt turns
${PROJECT_SOURCE_DIR}/src into ${PROJECT_SOURCE_DIR} / src, which CMake takes as three words
(an include folder "/" among them) without a complaint. Fails on any such line.
Usage: check_build_files.py SOURCE_DIR"""
import pathlib
import re
import sys

MANGLED = re.compile(r"\$\{\w+\} / |#\w")
root = pathlib.Path(sys.argv[1])
faults = []
for path in sorted(root.rglob("*")):
    if path.name != "CMakeLists.txt" and path.suffix != ".cmake":
        continue
    if any(part.startswith("build") or part.startswith(".") for part in path.relative_to(root).parts[:-1]):
        continue
    for number, line in enumerate(path.read_text(encoding="utf-8").splitlines(), 1):
        if MANGLED.search(line):
            faults.append(f"{path.relative_to(root)}:{number}: {line.strip()}")
print("\n".join(faults) if faults else "build files read as CMake means them")
sys.exit(1 if faults else 0)
