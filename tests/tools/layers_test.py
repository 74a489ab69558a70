#!/usr/bin/env python3
"""The layer check, run on the repository and on a small tree made here.

    layers_test.py REPOSITORY_ROOT
"""
import pathlib
import shutil
import subprocess
import sys
import tempfile
import unittest

ROOT = pathlib.Path(sys.argv.pop(1) if len(sys.argv) > 1 else ".").resolve()
CHECK = ROOT / "cmake" / "layers.py"

# Files of the console's rooms with what each holds in the tree made here, and whether the check must
# refuse it; the repository's own layers hold.
FILES = {
    # A room's own module and headers, and those of the rooms and folders below it.
    "app/console/look/controls/RwText.qml": ("import QtQuick\nimport Plivok.Console.Look\nimport Plivok.Ui\n", False),
    "app/console/statistics/RwTerazStan.cpp": (
        '#include "app/console/look/RwFormat.h"\n#include "app/console/RwFollow.h"\n', False),
    "app/console/window/RwPanel.qml": ("import Plivok.Console.Moderation\nimport Plivok.Console.Statistics\n", False),
    "tests/app/console/window/RwBokStanTest.cpp": ('#include "app/console/moderation/team/RwZespolStan.h"\n', False),
    # The look knows no screen and no model.
    "app/console/look/RwLook.h": ('#include "app/console/statistics/RwTerazStan.h"\n', True),
    "app/console/look/charts/RwWykres.qml": ("import QtQuick\nimport Plivok.Console.Window\n", True),
    "app/console/look/controls/RwPrzycisk.qml": ("import Plivok.Console\n", True),
    "app/console/look/RwFormat.cpp": ('#include "kit/console/RwPaczka.h"\n#include "base/Text.h"\n', False),
    "app/console/look/RwRules.cpp": ('#include "kit/console/Reruvu.h"\n', True),
    # Moderation and statistics share a rank, and neither uses the other.
    "app/console/moderation/RwKarty.cpp": ('#include "app/console/statistics/RwRuchStan.h"\n', True),
    "app/console/statistics/RwStol.qml": ("import Plivok.Console.Moderation 1.0 as M\n", True),
    "tests/app/console/statistics/RwRuchStanTest.cpp": (
        '#include "app/console/moderation/team/RwZespolStan.h"\n', True),
}


class Layers(unittest.TestCase):
    def test_the_repository_keeps_its_layers(self):
        done = subprocess.run([sys.executable, str(CHECK), str(ROOT)], capture_output=True, text=True)
        self.assertEqual((done.returncode, done.stderr), (0, ""))

    def test_a_use_of_a_higher_or_equal_folder_is_refused_and_no_other(self):
        with tempfile.TemporaryDirectory() as folder:
            root = pathlib.Path(folder)
            (root / "cmake").mkdir()
            shutil.copy(ROOT / "cmake" / "layers.txt", root / "cmake" / "layers.txt")
            for room, uri in [("", ""), ("look", ".Look"), ("moderation", ".Moderation"),
                              ("statistics", ".Statistics"), ("window", ".Window")]:
                module = root / "app" / "console" / room
                module.mkdir(parents=True, exist_ok=True)
                (module / "CMakeLists.txt").write_text(f"qt_add_qml_module(x\n    URI Plivok.Console{uri}\n)\n")
            (root / "app" / "ui").mkdir(parents=True)
            (root / "app" / "ui" / "CMakeLists.txt").write_text("qt_add_qml_module(x URI Plivok.Ui)\n")
            for name, (text, _) in FILES.items():
                (root / name).parent.mkdir(parents=True, exist_ok=True)
                (root / name).write_text(text)
            done = subprocess.run([sys.executable, str(CHECK), str(root)], capture_output=True, text=True)
        self.assertEqual(done.returncode, 1, done.stderr)
        refused = sorted(line.split(":")[0] for line in done.stderr.splitlines())
        self.assertEqual(refused, sorted(name for name, (_, wrong) in FILES.items() if wrong), done.stderr)


if __name__ == "__main__":
    unittest.main()
