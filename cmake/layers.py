#!/usr/bin/env python3
"""Fails when a file uses a folder that is not below its own in cmake/layers.txt: a C++ file by including
one of its headers, a QML file by importing its QML module. Folders on one line of layers.txt share a rank,
and neither may use the other."""
import fnmatch
import pathlib
import re
import sys

root = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".").resolve()
rank = {}
lines = [line.split() for line in (root / "cmake/layers.txt").read_text().splitlines()
         if line.strip() and not line.startswith("#")]
# "FOLDER only PATTERN…": the headers of other folders that FOLDER may include at all.
only = {words[0]: words[2:] for words in lines if len(words) > 2 and words[1] == "only"}
lines = [words for words in lines if not (len(words) > 1 and words[1] == "only")]
for index, folders in enumerate(lines):
    for folder in folders:
        rank[folder] = index
layers = list(rank)
include = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
qml_import = re.compile(r'^\s*import\s+([A-Za-z_][\w.]*)', re.M)
uri_line = re.compile(r'^\s*URI\s+([\w.]+)', re.M)

# A QML module is declared by its folder's CMakeLists.txt; importing it uses that folder.
module_folder = {}
for folder in layers:
    cmake = root / folder / "CMakeLists.txt"
    if cmake.is_file():
        for uri in uri_line.findall(cmake.read_text(errors="replace")):
            module_folder[uri] = folder


def folder_of(relative: str):
    best = None
    for folder in layers:
        if relative == folder or relative.startswith(folder + "/"):
            if best is None or len(folder) > len(best):
                best = folder
    return best


def why_not(own: str, used: str):
    """Why `own` may not use `used`, or None when it may."""
    if used == own or rank[used] < rank[own]:
        return None
    return "is above it" if rank[used] > rank[own] else "shares its rank"


faults = []
for path in sorted(root.rglob("*")):
    if path.suffix not in {".h", ".hpp", ".cpp", ".cc", ".qml"} or not path.is_file():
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
    text = path.read_text(errors="replace")
    if path.suffix == ".qml":
        for uri in qml_import.findall(text):
            used = module_folder.get(uri)
            reason = used and why_not(own, used)
            if reason:
                faults.append(f"{relative}: {own} may not import {uri} ({used} {reason})")
        continue
    for target in include.findall(text):
        # Tests may stand on the helpers of tests/support and on the stand-ins of tools/.
        if testing and target.startswith(("tests/support/", "tools/")):
            continue
        used = folder_of(target)
        reason = used and why_not(own, used)
        if used and not reason and used != own and own in only:
            if not any(fnmatch.fnmatchcase(target, pattern) for pattern in only[own]):
                reason = "is not among what it may use"
        if reason:
            faults.append(f"{relative}: {own} may not include {target} ({used} {reason})")

for fault in faults:
    print(fault, file=sys.stderr)
sys.exit(1 if faults else 0)
