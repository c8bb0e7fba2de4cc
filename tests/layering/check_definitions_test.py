#!/usr/bin/env python3
"""The check for names defined twice, on small trees: each case is two files and whether the
check must name a fault."""

import importlib.util
import os
import sys
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
module_spec = importlib.util.spec_from_file_location("check_definitions", os.path.join(HERE, "../../scripts/check-definitions.py"))
check = importlib.util.module_from_spec(module_spec)
module_spec.loader.exec_module(check)

# (path, text) of two files; the name the fault must name (None: no fault)
CASES = [
    ("same struct in two headers",
     ("engine/A.h", "struct TBox { int a; };"), ("viewer/B.h", "struct TBox { long b; };"), "TBox"),
    ("same class in two units' sources",
     ("engine/A.cpp", "class TMatcher {\n  int x;\n};"), ("engine/B.cpp", "class TMatcher final : public TBase { };"), "TMatcher"),
    ("enums of one name",
     ("platform/A.h", "enum class TKind : uint8_t { A, B };"), ("imaging/B.h", "enum TKind { X };"), "TKind"),
    ("inside a namespace each",
     ("imaging/A.h", "namespace GifBlocks {\nclass TGIFImage {};\n}"), ("imaging/B.h", "namespace GifFrames { class TGIFImage {}; }"), None),
    ("in one nested namespace twice",
     ("net/A.h", "namespace Net::Ftp { struct TEntry {}; }"), ("net/B.h", "namespace Net {\nnamespace Ftp {\nstruct TEntry { int n; };\n}\n}"), "Net::Ftp::TEntry"),
    ("unnamed namespaces",
     ("engine/A.cpp", "namespace {\nclass TMatcher {};\n}"), ("engine/B.cpp", "namespace { class TMatcher { int y; }; }"), None),
    ("a declaration and its definition",
     ("engine/A.h", "class TStore;\nstruct TStore* p;"), ("engine/B.h", "class TStore { };"), None),
    ("nested types of two classes",
     ("engine/A.h", "class TA {\n  struct Entry {};\n};"), ("app/B.cpp", "class TB { struct Entry { int z; }; };"), None),
    ("types inside functions",
     ("engine/A.cpp", "void F() { struct TBusy { }; }"), ("engine/B.cpp", "int G(int a) {\n  if (a) { struct TBusy { int b; }; }\n  return 0;\n}"), None),
    ("specialisations of one template",
     ("engine/A.h", "template <> struct std::hash<TA> { };"), ("engine/B.h", "namespace std { template <> struct hash<TB> { }; }"), None),
    ("text in strings and comments",
     ("engine/A.cpp", 'const char* s = "struct TBox { };";\n// struct TBox {};'), ("engine/B.h", "struct TBox {};"), None),
    ("inside extern C",
     ("platform/A.h", 'extern "C" {\nstruct TRaw { };\n}'), ("platform/B.h", "struct TRaw { int q; };"), "TRaw"),
    ("a fixture in two files of one test program",
     ("tests/engine/ATest.cpp", "class Fixture : public ::testing::Test {};"), ("tests/engine/BTest.cpp", "struct Fixture {};"), "Fixture"),
    ("a fixture in two test programs",
     ("tests/engine/ATest.cpp", "class Fixture {};"), ("tests/viewer/BTest.cpp", "class Fixture {};"), None),
    ("a test type that shadows a library type",
     ("tests/viewer/ATest.cpp", "struct TPage { };"), ("viewer/Page.h", "class TPage { };"), "TPage"),
    ("a macro line",
     ("engine/A.h", "#define MAKE(n) struct n { \\\n  int v; }\nstruct TOnly {};"), ("engine/B.h", "struct TOther {};"), None),
]


def run(files):
    with tempfile.TemporaryDirectory() as top:
        for path, text in files:
            os.makedirs(os.path.join(top, os.path.dirname(path)), exist_ok=True)
            with open(os.path.join(top, path), "w") as out:
                out.write(text + "\n")
        faults, _ = check.check(top)
        return faults


class DefinitionsCheck(unittest.TestCase):
    def test_cases(self):
        for title, a, b, name in CASES:
            with self.subTest(title):
                faults = run([a, b])
                if name is None:
                    self.assertEqual(faults, [])
                else:
                    self.assertEqual(len(faults), 1, faults)
                    self.assertTrue(faults[0].startswith(name + ": defined in "), faults)
                    self.assertIn(a[0], faults[0])
                    self.assertIn(b[0], faults[0])

    def test_the_line_of_each_definition_is_named(self):
        faults = run([("engine/A.h", "// one\n\nstruct TBox {};"), ("engine/B.h", "namespace {\n}\nstruct TBox\n{ };")])
        self.assertEqual(faults, ["TBox: defined in engine/A.h:3 and engine/B.h:3"])


if __name__ == "__main__":
    unittest.main(argv=[sys.argv[0]])
