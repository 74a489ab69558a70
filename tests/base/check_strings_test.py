#!/usr/bin/env python3
"""The string tables' check, run on small trees made here.

    check_strings_test.py REPOSITORY_ROOT
"""
import json
import pathlib
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".").resolve()
CHECK = ROOT / "i18n" / "check.py"

SOUND_CPP = r'''
// tx("W komentarzu") is no use
QString a() { return tx("Wys" "\305\202ano %@ do %@", who, whom); }
QString b() { return tx("%lld paczek", n) + tx("Gotowe"); }
QString c() { auto big = 1'000'000; return tx("Zosta\u0142o %lld", big); }
const char* raw = R"(tx("Nie klucz"))";
'''
SOUND_QML = '''
Text { text: tx('Gotowe') + tx("Plik \\"%@\\"", name) }
'''
SOUND_TABLE = {
    "%lld paczek": {"en": {"one": "parcel", "other": "parcels"},
                    "pl": {"few": "paczki", "many": "paczek", "one": "paczka"}},
    "Gotowe": {"en": "Done"},
    "Plik \"%@\"": {"en": "File \"%@\""},
    "Wysłano %@ do %@": {"en": "Sent %@ to %@"},
    "Zostało %lld": {"en": "%lld left"},
}


class CheckStrings(unittest.TestCase):
    def run_check(self, table, cpp=SOUND_CPP, qml=SOUND_QML, raw_table=None, tests_cpp=""):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "i18n").mkdir()
            (root / "app").mkdir()
            (root / "tests").mkdir()
            text = raw_table if raw_table is not None else json.dumps(
                dict(sorted(table.items(), key=lambda item: item[0].encode())), ensure_ascii=False, indent=2)
            (root / "i18n" / "strings.json").write_text(text, encoding="utf-8")
            (root / "app" / "Texts.cpp").write_text(cpp, encoding="utf-8")
            (root / "app" / "Main.qml").write_text(qml, encoding="utf-8")
            (root / "tests" / "UsesOnlyHere.cpp").write_text(tests_cpp, encoding="utf-8")
            done = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
            return done.returncode, done.stderr

    def assertFaults(self, outcome, *pieces):
        code, errors = outcome
        self.assertEqual(code, 1, errors)
        for piece in pieces:
            self.assertIn(piece, errors)

    def test_a_sound_tree_passes(self):
        self.assertEqual(self.run_check(SOUND_TABLE), (0, ""))

    def test_a_key_without_an_english_entry_fails_where_it_is_used(self):
        table = dict(SOUND_TABLE)
        del table["Wysłano %@ do %@"]
        self.assertFaults(self.run_check(table), 'app/Texts.cpp:3: "Wysłano %@ do %@" has no English entry')

    def test_an_entry_that_nothing_uses_fails(self):
        table = dict(SOUND_TABLE, **{"Nie klucz": {"en": "Not a key"}, "W komentarzu": {"en": "In a comment"}})
        self.assertFaults(self.run_check(table, tests_cpp='tx("Nie klucz")'),
                          'nothing uses "Nie klucz"', 'nothing uses "W komentarzu"')

    def test_placeholders_must_agree_in_kind_and_order(self):
        cases = [
            {"Wysłano %@ do %@": {"en": "Sent %@"}},
            {"Zostało %lld": {"en": "%@ left"}},
            {"Plik \"%@\"": {"en": "File"}},
            {"%lld paczek": {"en": {"one": "%@ parcel", "other": "parcels"}}},
        ]
        for change in cases:
            with self.subTest(change):
                self.assertFaults(self.run_check(dict(SOUND_TABLE, **change)), "placeholders")

    def test_only_a_counted_form_may_leave_its_count_out(self):
        table = dict(SOUND_TABLE, **{"Zostało %lld": {"en": "left"}})
        self.assertFaults(self.run_check(table), '"Zostało %lld": the English text has the placeholders []')
        table = dict(SOUND_TABLE, **{"Zostało %lld": {"en": {"one": "left", "other": "%lld left"}}})
        self.assertEqual(self.run_check(table), (0, ""))

    def test_plural_entries_need_every_form_and_a_count(self):
        cases = [
            ({"%lld paczek": {"en": {"one": "parcel", "other": "parcels"}, "pl": {"one": "paczka", "many": "paczek"}}},
             "pl lacks the plural forms few"),
            ({"%lld paczek": {"en": {"other": "parcels"}}}, "en lacks the plural forms one"),
            ({"%lld paczek": {"en": {"one": "a", "other": "b", "several": "c"}}}, "unknown plural categories several"),
            ({"Gotowe": {"en": {"one": "Done", "other": "Done"}}}, 'need a "%lld" in the key'),
            ({"Gotowe": {"pl": {"one": "x"}}}, '"Gotowe": no English entry'),
        ]
        for change, fault in cases:
            with self.subTest(fault):
                self.assertFaults(self.run_check(dict(SOUND_TABLE, **change)), fault)

    def test_keys_are_sorted_by_their_bytes_and_unique(self):
        ordered = sorted(SOUND_TABLE.items(), key=lambda item: item[0].encode())
        sound = json.dumps(dict(ordered), ensure_ascii=False)
        last = json.dumps(dict([item for item in ordered if item[0] != "Gotowe"] + [("Gotowe", SOUND_TABLE["Gotowe"])]),
                          ensure_ascii=False)
        self.assertFaults(self.run_check(None, raw_table=last), '"Gotowe" belongs before "Zostało %lld"')
        twice = sound.replace('"Gotowe": {"en": "Done"}', '"Gotowe": {"en": "Done"}, "Gotowe": {"en": "Ready"}')
        self.assertFaults(self.run_check(None, raw_table=twice), '"Gotowe" is there twice')
        self.assertFaults(self.run_check(None, raw_table="{"), "cannot be read")


if __name__ == "__main__":
    unittest.main()
