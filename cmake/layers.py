#!/usr/bin/env python3
"""Fails when a file includes a header from a folder that is not below its own in cmake/layers.txt."""
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
layers = [line.strip() for line in (root / "cmake/layers.txt").read_text().splitlines()
          if line.strip() and not line.startswith("#")]
rank = {folder: index for index, folder in enumerate(layers)}
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)


def folder_of(relative: str):
    best = None
    for folder in layers:
        if relative == folder or relative.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


faults = []
for path in sorted(root.rglob("*")):
    if path.suffix not in {".h", ".hpp", ".cpp", ".cc"} or not path.is_file():
        continue
    relative = path.relative_to(root).as_posix()
    if relative.startswith(("build/", ".")):
        continue
    testing = relative.startswith("tests/")
    if testing:
        inner = relative[len("tests/"):]
        if inner.startswith(("support/", "e2e/", "fuzz/")):
            continue
        own = folder_of(inner)
    else:
        own = folder_of(relative)
    if own is None:
        continue
    for target in include.findall(path.read_text(errors="replace")):
        # Tests may stand on the helpers of tests/support and on the stand-ins of tools/.
        if testing and target.startswith(("tests/support/", "tools/")):
            continue
        used = folder_of(target)
        if used is None or rank[used] <= rank[own]:
            continue
        faults.append(f"{relative}: {own} may not include {target} ({used} is above it)")

for fault in faults:
    print(fault, file=sys.stderr)
sys.exit(1 if faults else 0)
