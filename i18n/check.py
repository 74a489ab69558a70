#!/usr/bin/env python3
"""Checks the English table against the texts that the code looks up.

    check.py ROOT

Every key that the code passes to tx("...") (C++, QML or JavaScript; in C++ adjacent literals join) needs an
English entry in i18n/strings.json whose placeholders agree with the key's, and every entry needs a use.
Tests do not count as uses. Fails with one line per fault.
"""
import os
import pathlib
import sys

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent))
import table  # noqa: E402

CPP = {".cpp", ".h"}
SCRIPT = {".qml", ".js"}
SKIPPED = {"tests", "i18n"}


class Token:
    def __init__(self, kind, value, line):
        self.kind = kind  # "name", "string", "other"
        self.value = value
        self.line = line


def _escape(text, at, out):
    """Reads the escape after the backslash at `at`; appends its bytes to `out`; returns the next index."""
    char = text[at + 1] if at + 1 < len(text) else ""
    simple = {"n": "\n", "t": "\t", "r": "\r", "a": "\a", "b": "\b", "f": "\f", "v": "\v"}
    if char in "01234567":
        end = at + 1
        while end < len(text) and end < at + 4 and text[end] in "01234567":
            end += 1
        out.append(int(text[at + 1:end], 8) & 0xFF)
        return end
    if char in simple:
        out.extend(simple[char].encode())
        return at + 2
    if char == "x":
        end = at + 2
        while end < len(text) and text[end] in "0123456789abcdefABCDEF":
            end += 1
        out.append(int(text[at + 2:end] or "0", 16) & 0xFF)
        return end
    if char in "uU":
        if text.startswith("{", at + 2):
            close = text.index("}", at + 2)
            digits, end = text[at + 3:close], close + 1
        else:
            width = 4 if char == "u" else 8
            digits, end = text[at + 2:at + 2 + width], at + 2 + width
        out.extend(chr(int(digits, 16)).encode("utf-8"))
        return end
    if char == "\n":
        return at + 2
    out.extend(char.encode("utf-8"))
    return at + 2


def tokens(text, cpp):
    """The names, string literals and other characters of a source, without comments."""
    at, line, length = 0, 1, len(text)
    while at < length:
        char = text[at]
        if char == "\n":
            line += 1
            at += 1
        elif char.isspace():
            at += 1
        elif text.startswith("//", at):
            at = text.find("\n", at)
            at = length if at < 0 else at
        elif text.startswith("/*", at):
            end = text.find("*/", at + 2)
            end = length if end < 0 else end + 2
            line += text.count("\n", at, end)
            at = end
        elif char.isalpha() or char == "_":
            end = at
            while end < length and (text[end].isalnum() or text[end] == "_"):
                end += 1
            name = text[at:end]
            if cpp and name.endswith("R") and text.startswith('"', end):
                # A raw string: R"delimiter( ... )delimiter"
                open_paren = text.index("(", end)
                closing = ")" + text[end + 1:open_paren] + '"'
                close = text.index(closing, open_paren)
                value = text[open_paren + 1:close]
                yield Token("raw", value, line)
                line += text.count("\n", at, close)
                at = close + len(closing)
                continue
            yield Token("name", name, line)
            at = end
        elif char.isdigit():
            end = at
            # A C++ digit separator is a quote inside a number.
            while end < length and (text[end].isalnum() or text[end] in "._" or (cpp and text[end] == "'")):
                end += 1
            at = end
        elif char == '"' or (char == "'" and not cpp) or (char == "`" and not cpp):
            out = bytearray()
            end, start_line = at + 1, line
            while end < length and text[end] != char:
                if text[end] == "\\":
                    end = _escape(text, end, out)
                    continue
                if text[end] == "\n":
                    line += 1
                out.extend(text[end].encode("utf-8"))
                end += 1
            yield Token("string", out.decode("utf-8", errors="replace"), start_line)
            at = end + 1
        elif char == "'":
            end = at + 1
            while end < length and text[end] != "'":
                end += 2 if text[end] == "\\" else 1
            at = end + 1
        else:
            yield Token("other", char, line)
            at += 1


def uses_in(text, cpp):
    """(key, line) for every tx("...") whose first argument is a literal."""
    found = list(tokens(text, cpp))
    for index, token in enumerate(found):
        if token.kind != "name" or token.value != "tx":
            continue
        if index > 0 and found[index - 1].kind == "other" and found[index - 1].value == ".":
            continue  # a member of something else
        if index + 2 >= len(found) or found[index + 1].value != "(" or found[index + 2].kind != "string":
            continue
        pieces, after = [], index + 2
        while after < len(found) and found[after].kind == "string":
            pieces.append(found[after].value)
            after += 1
            if not cpp:
                break
        if after < len(found) and found[after].value in {",", ")"}:
            yield "".join(pieces), token.line


def sources(root):
    for folder, folders, files in os.walk(root):
        here = pathlib.Path(folder)
        if here == root:
            folders[:] = [name for name in folders if name not in SKIPPED and not name.startswith("build")]
        folders[:] = sorted(name for name in folders if not name.startswith("."))
        for name in sorted(files):
            path = here / name
            if path.suffix in CPP or path.suffix in SCRIPT:
                yield path


def check(root):
    root = pathlib.Path(root).resolve()
    strings = root / "i18n" / "strings.json"
    entries, faults = table.load(strings)
    faults = [f"i18n/strings.json: {fault}" for fault in faults]
    known = {entry.key for entry in entries}

    used = {}
    for path in sources(root):
        text = path.read_text(encoding="utf-8", errors="replace")
        for key, line in uses_in(text, path.suffix in CPP):
            used.setdefault(key, []).append(f"{path.relative_to(root).as_posix()}:{line}")

    for key in sorted(used, key=table.utf8_order):
        if key not in known:
            faults.append(f'{used[key][0]}: "{key}" has no English entry in i18n/strings.json')
    for entry in entries:
        if entry.key not in used:
            faults.append(f'i18n/strings.json: nothing uses "{entry.key}"')
    return faults


def main():
    faults = check(sys.argv[1] if len(sys.argv) > 1 else ".")
    for fault in faults:
        print(fault, file=sys.stderr)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
