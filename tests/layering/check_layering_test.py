#!/usr/bin/env python3
"""The layering check on small trees: each case is one include (or link) and the fault it must
bring, or none."""

import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
module_spec = importlib.util.spec_from_file_location("check_layering", os.path.join(HERE, "../../scripts/check-layering.py"))
check = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(check)

# library, kind, sources
LIBRARIES = [
    ("platform", "core", ["platform/Text.h", "platform/Text.cpp"]),
    ("platform_ui", "ui", ["platform/Boxes.h", "platform/Boxes.cpp"]),
    ("engine", "core", ["engine/Store.h", "engine/Store.cpp"]),
    ("engine_editor", "ui", ["engine/editor/Edit.h", "engine/editor/Edit.cpp"]),
    ("widgets", "ui", ["widgets/Bar.h", "widgets/Bar.cpp"]),
    ("viewer", "ui", ["viewer/Page.h", "viewer/Page.cpp"]),
    ("imaging", "core", ["imaging/Codec.h", "imaging/Codec.cpp"]),
    ("imaging_ui", "ui", ["imaging/ui/Tool.h", "imaging/ui/Tool.cpp"]),
    ("app", "ui", ["app/Main.h", "app/Main.cpp"]),
]

# file that includes, what it includes, a piece of the fault expected (None: allowed)
CASES = [
    ("engine/Store.cpp", '"platform/Text.h"', None),
    ("engine/Store.cpp", '"Store.h"', None),
    ("engine/Store.cpp", '"widgets/Bar.h"', "engine/ may not use widgets/"),
    ("engine/Store.cpp", '"platform/Boxes.h"', "widget-free core engine includes \"platform/Boxes.h\" of platform_ui"),
    ("engine/Store.cpp", "<QWidget>", "includes <QWidget> (Qt Widgets)"),
    ("engine/Store.cpp", "<QtWidgets/QLabel>", "includes <QtWidgets/QLabel>"),
    ("engine/Store.cpp", "<QString>", None),
    ("engine/Store.cpp", '"editor/Edit.h"', "widget-free core engine includes"),
    ("engine/editor/Edit.cpp", '"engine/Store.h"', None),
    ("engine/editor/Edit.cpp", '"platform/Boxes.h"', None),
    ("engine/editor/Edit.cpp", "<QWidget>", None),
    ("platform/Text.cpp", '"engine/Store.h"', "platform/ may not use engine/"),
    ("platform/Boxes.cpp", '"Text.h"', None),
    ("widgets/Bar.cpp", '"viewer/Page.h"', "widgets/ may not use viewer/"),
    ("viewer/Page.cpp", '"widgets/Bar.h"', None),
    ("imaging/Codec.cpp", '"imaging/ui/Tool.h"', "widget-free core imaging includes"),
    ("imaging/Codec.cpp", '"viewer/Page.h"', "imaging/ may not use viewer/"),
    ("imaging/ui/Tool.cpp", '"imaging/Codec.h"', None),
    ("imaging/ui/Tool.cpp", '"widgets/Bar.h"', None),
    ("app/Main.cpp", '"imaging/ui/Tool.h"', None),
    ("app/main/Start.cpp", '"app/Main.h"', None),
    ("tests/engine/StoreTest.cpp", '"engine/Store.h"', None),
    ("tests/engine/StoreTest.cpp", '"TestUtil.h"', None),
    ("tests/engine/StoreTest.cpp", '"widgets/Bar.h"', "tests/engine/ may not use widgets/"),
    ("tests/common/TestUtil.cpp", '"engine/Store.h"', "tests/common/ may not use engine/"),
    ("bench/page/PageBench.cpp", '"app/Main.h"', None),
    ("viewer/Page.cpp", '"Missing.h"', '"Missing.h" is not found'),
    ("app/Main.cpp", '"ui_Main.h"', None),
    ("engine/Store.cpp", '// #include "widgets/Bar.h"', None),
]

# library, what it links, a piece of the fault expected
LINKS = [
    ("engine", "platform", None),
    ("engine", "platform_ui", "a widget-free core links platform_ui"),
    ("engine", "Qt6::Widgets", "a widget-free core links Qt Widgets"),
    ("engine", "widgets", "engine/ may not link widgets"),
    ("imaging_ui", "imaging", None),
    ("imaging", "imaging_ui", "a widget-free core links imaging_ui"),
]


def run(case_file=None, include=None, link=None):
    with tempfile.TemporaryDirectory() as top:
        files = {s for _, _, srcs in LIBRARIES for s in srcs} | {"tests/common/TestUtil.h", "tests/common/TestUtil.cpp"}
        if case_file:
            files.add(case_file)
        for f in files:
            os.makedirs(os.path.join(top, os.path.dirname(f)), exist_ok=True)
            with open(os.path.join(top, f), "w") as out:
                if f == case_file:
                    out.write(include if include.startswith("//") else f"#include {include}\n")
        widgets = os.path.join(top, "qtwidgets")
        os.makedirs(widgets)
        for h in ("QWidget", "QLabel", "qwidget.h"):
            open(os.path.join(widgets, h), "w").close()
        lines = []
        for name, kind, srcs in LIBRARIES:
            lines.append(f"library {name} {kind}")
            lines += [f"source {name} {s}" for s in srcs]
        if link:
            lines.append(f"link {link[0]} {link[1]}")
        with open(os.path.join(top, "map.txt"), "w") as out:
            out.write("\n".join(lines) + "\n")
        libraries, owner = check.read_map(os.path.join(top, "map.txt"))
        checker = check.Checker(top, libraries, owner, check.widget_headers(widgets))
        for path in checker.files():
            checker.check_file(path)
        checker.check_links()
        return checker.faults


class LayeringCheck(unittest.TestCase):
    def test_a_tree_without_faults_passes(self):
        self.assertEqual(run(), [])

    def test_includes(self):
        for path, include, expected in CASES:
            with self.subTest(path=path, include=include):
                faults = run(path, include)
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(path + ": "), faults)
                    self.assertIn(expected, faults[0])

    def test_links(self):
        for lib, dep, expected in LINKS:
            with self.subTest(lib=lib, dep=dep):
                faults = run(link=(lib, dep))
                if expected is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertIn(expected, faults[0])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0], "-v"] if "-v" in sys.argv else [sys.argv[0]])
