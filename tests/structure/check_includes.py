#!/usr/bin/env python3
"""Refuses an #include that points up or sideways between the program's layers.

Layers, lowest first: platform <- data <- binding <- costing <- subsystems <- app. A folder may
include its own headers and those of lower layers; the subsystems never include each other; nothing
of src/ includes from tools/, and tools/ and costing (the windowless reckoning that the subsystems
share) see the storage core only. Every quoted include is resolved as
the compiler does: beside the file first, then in the include folders its target is compiled
with (read from the build's compile_commands.json; without one, src/). A header is resolved with
the folders of the sources beside it. A folder of src/ that is not listed here is refused until it
is given its place. Usage: check_includes.py ROOT [COMPILE_COMMANDS]
"""
import json
import pathlib
import re
import shlex
import sys

RANKS = {"platform": 0, "data": 1, "binding": 2, "costing": 2.5, "purchases": 3, "recipes": 3,
         "menu": 3, "balance": 3, "backup": 3, "exchange": 3, "reports": 3, "app": 4}
# Layers that may include only these, whatever their rank.
MAY_INCLUDE_ONLY = {"tools": {"data"}, "costing": {"data"}}
INCLUDE = re.compile(r'^\s*#\s*include\s*"([^"]+)"', re.MULTILINE)


def allowed(owner: str, target: str) -> bool:
    if owner == target:
        return True
    if owner in MAY_INCLUDE_ONLY:
        return target in MAY_INCLUDE_ONLY[owner]
    if target not in RANKS:
        return False
    return RANKS[target] < RANKS[owner]


def include_folders(root: pathlib.Path, commands_path):
    """Source file -> the include folders it is compiled with, for the sources of root."""
    folders = {}
    if not commands_path:
        return folders
    for entry in json.loads(pathlib.Path(commands_path).read_text(encoding="utf-8")):
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        found = []
        for index, word in enumerate(words):
            if word in ("-I", "-iquote") and index + 1 < len(words):
                found.append(words[index + 1])
            elif word.startswith("-I") and len(word) > 2:
                found.append(word[2:])
        source = (pathlib.Path(entry["directory"]) / entry["file"]).resolve()
        folders[source] = [(pathlib.Path(entry["directory"]) / folder).resolve() for folder in found]
    return folders


def layer_of(root: pathlib.Path, path: pathlib.Path):
    """The layer a file of the tree belongs to: a folder of src/, "tools", or None outside both."""
    try:
        parts = path.relative_to(root).parts
    except ValueError:
        return None
    if parts[0] == "src" and len(parts) > 2:
        return parts[1]
    if parts[0] == "tools":
        return "tools"
    return None


def main() -> int:
    root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
    compiled = include_folders(root, sys.argv[2] if len(sys.argv) > 2 else None)
    default_folders = [root / "src"]
    faults = []
    checked = 0
    for top in ("src", "tools"):
        for path in sorted((root / top).rglob("*")):
            if path.suffix not in (".h", ".cpp"):
                continue
            path = path.resolve()
            owner = layer_of(root, path)
            if top == "src" and owner not in RANKS:
                faults.append(f"{path}: folder '{owner}' has no place among the layers")
                continue
            # A header takes the include folders of a source beside it (the same target's).
            folders = compiled.get(path) or next(
                (compiled[source] for source in sorted(path.parent.glob("*.cpp")) if source in compiled),
                default_folders)
            for written in INCLUDE.findall(path.read_text(encoding="utf-8")):
                checked += 1
                candidates = [path.parent / written] + [folder / written for folder in folders]
                resolved = next((candidate.resolve() for candidate in candidates if candidate.is_file()), None)
                if resolved is None:
                    if "/" not in written:
                        continue  # a generated header (moc) or one of the system's in quotes
                    target = written.split("/")[0]
                else:
                    target = layer_of(root, resolved)
                    if target is None:
                        continue  # outside src/ and tools/
                if not allowed(owner, target):
                    faults.append(f"{path}: {owner} may not include \"{written}\" (of {target})")
    for fault in faults:
        print(fault)
    print(f"{checked} includes read, {len(faults)} pointing the wrong way")
    return 1 if faults or checked == 0 else 0


if __name__ == "__main__":
    sys.exit(main())
