#!/usr/bin/env python3
"""Compiles i18n/strings.json into C++ data, so the program looks no file up at run time.

    generate.py STRINGS_JSON OUTPUT_CPP [FUNCTION]

FUNCTION names the function that gives the table (compiledStrings unless another is named).
"""
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import table  # noqa: E402


def literal(text):
    if text is None:
        return "nullptr"
    out = []
    for byte in text.encode("utf-8"):
        char = chr(byte)
        if char in '"\\?' or byte < 0x20 or byte >= 0x7F:
            out.append(f"\\{byte:03o}")  # three octal digits never run into the next character
        else:
            out.append(char)
    return '"' + "".join(out) + '"'


def forms(value):
    if value is None:
        return "{}"
    if isinstance(value, str):
        value = {"other": value}
    return "{{" + ", ".join(literal(value.get(category)) for category in table.CATEGORIES) + "}}"


def main():
    source, output = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    function = sys.argv[3] if len(sys.argv) > 3 else "compiledStrings"
    entries, faults = table.load(source)
    if faults:
        for fault in faults:
            print(f"{source}: {fault}", file=sys.stderr)
        return 1
    rows = [f"    {{{literal(entry.key)}, {'true' if entry.counted else 'false'}, {forms(entry.en)}, {forms(entry.pl)}}},"
            for entry in entries]
    text = "\n".join([
        f"// Made from {source.name} by i18n/generate.py; edit the table, not this file.",
        '#include "base/StringTable.h"',
        "",
        "namespace plivok {",
        "",
        "namespace {",
        f"constexpr std::array<StringEntry, {len(entries)}> entries{{{{",
        *rows,
        "}};",
        "} // namespace",
        "",
        f"StringTable {function}()",
        "{",
        "    return entries;",
        "}",
        "",
        "} // namespace plivok",
        "",
    ])
    # Left untouched when nothing changed, so the build does not recompile it.
    if not output.exists() or output.read_text(encoding="utf-8") != text:
        output.parent.mkdir(parents=True, exist_ok=True)
        output.write_text(text, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
