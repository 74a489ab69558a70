"""Reads the string tables: i18n/strings.json.

The file is one JSON object whose keys are the Polish texts, sorted by their UTF-8 bytes. Each value is an
object with "en", the English text, and optionally "pl": the Polish forms of a counted key (one with "%lld"),
or, for a key whose own wording would be untrue on this system, the Polish text shown in its place:

    "plik": {"en": "file"}
    "⌘V.": {"en": "Ctrl+V.", "pl": "Ctrl+V."}
    "%lld paczek": {"en": {"one": "parcel", "other": "parcels"},
                    "pl": {"few": "paczki", "many": "paczek", "one": "paczka"}}

A counted entry gives one form per plural category that the language uses for whole numbers, chosen by the
key's first "%lld". A form may leave that "%lld" out when the number is shown before the words; every other
placeholder ("%@" for a text, "%lld" for a number) appears in the same kinds and order as in the key.
"""
import json
import pathlib
import re

CATEGORIES = ("zero", "one", "two", "few", "many", "other")
# The categories that whole numbers fall into, by Unicode's plural rules of each language.
NEEDED = {"en": ("one", "other"), "pl": ("one", "few", "many")}
PLACEHOLDER = re.compile(r"%@|%lld")


def placeholders(text):
    return PLACEHOLDER.findall(text)


def utf8_order(key):
    return key.encode("utf-8")


class _Pairs(list):
    """A JSON object as read, keeping its keys' order and repeats."""


class Entry:
    def __init__(self, key, en, pl):
        self.key = key
        self.en = en  # a text, or a dict of forms
        self.pl = pl  # None, or a dict of forms

    @property
    def counted(self):
        return isinstance(self.en, dict) or self.pl is not None


def _forms_fit(key, forms, language, faults):
    needed = NEEDED[language]
    unknown = sorted(set(forms) - set(CATEGORIES))
    if unknown:
        faults.append(f'"{key}": {language} has unknown plural categories {", ".join(unknown)}')
    missing = [category for category in needed if category not in forms]
    if missing:
        faults.append(f'"{key}": {language} lacks the plural forms {", ".join(missing)}')
    for category, form in forms.items():
        if not isinstance(form, str):
            faults.append(f'"{key}": {language} form "{category}" is not a text')
        else:
            placeholders_fit(key, form, f"{language} {category}", True, faults)


def placeholders_fit(key, text, where, counted, faults):
    wanted = placeholders(key)
    found = placeholders(text)
    if found == wanted:
        return
    if counted and "%lld" in wanted:
        without = list(wanted)
        without.remove("%lld")
        if found == without:
            return
    faults.append(f'"{key}": the {where} text has the placeholders [{" ".join(found)}], '
                  f'the key has [{" ".join(wanted)}]')


def load(path):
    """Returns (entries sorted by key, faults). Faults are sentences; an empty list means the file is sound."""
    path = pathlib.Path(path)
    faults = []
    try:
        pairs = json.loads(path.read_text(encoding="utf-8"), object_pairs_hook=_Pairs)
    except (OSError, ValueError) as error:
        return [], [f"{path.name} cannot be read: {error}"]
    if not isinstance(pairs, _Pairs):
        return [], [f"{path.name} must hold one JSON object"]

    entries = []
    keys = [key for key, _ in pairs]
    for previous, key in zip(keys, keys[1:]):
        if key == previous:
            faults.append(f'"{key}" is there twice')
        elif utf8_order(key) < utf8_order(previous):
            faults.append(f'"{key}" belongs before "{previous}": keys are sorted by their UTF-8 bytes')
    for key, value in pairs:
        if not isinstance(value, _Pairs):
            faults.append(f'"{key}": the entry must be an object with "en"')
            continue
        fields = dict(value)
        unknown = sorted(set(fields) - {"en", "pl"})
        if unknown:
            faults.append(f'"{key}": unknown fields {", ".join(unknown)}')
        en = fields.get("en")
        pl = fields.get("pl")
        if isinstance(en, _Pairs):
            en = dict(en)
        if isinstance(pl, _Pairs):
            pl = dict(pl)
        if en is None:
            faults.append(f'"{key}": no English entry')
            continue
        counted = isinstance(en, dict) or isinstance(pl, dict)
        if counted and "%lld" not in placeholders(key):
            faults.append(f'"{key}": plural forms need a "%lld" in the key to count by')
        if isinstance(en, str):
            placeholders_fit(key, en, "English", counted, faults)
        elif isinstance(en, dict):
            _forms_fit(key, en, "en", faults)
        else:
            faults.append(f'"{key}": "en" must be a text or an object of plural forms')
        if pl is not None:
            if isinstance(pl, dict):
                _forms_fit(key, pl, "pl", faults)
            elif isinstance(pl, str) and not counted:
                placeholders_fit(key, pl, "Polish", False, faults)
            else:
                faults.append(f'"{key}": "pl" must be an object of plural forms, or a text for an uncounted key')
        entries.append(Entry(key, en, pl))
    entries.sort(key=lambda entry: utf8_order(entry.key))
    return entries, faults
