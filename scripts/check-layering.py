#!/usr/bin/env python3
"""Checks the layering of the source tree: every #include of every folder, and every link of
every library, against the table of which folder may use which (design.md):

  platform (Qt, system libraries) < engine < widgets < viewer; net and imaging use platform,
  engine and widgets; authoring uses all of those; app uses everything.

A folder with windows is a widget-free core and a `_ui` target. A core includes and links only
cores and no Qt Widgets header; a `_ui` target may use its own core, a core never a `_ui`. The
map of libraries (kind, links, sources) comes from the build (velmora_write_layering_map).
Tests in tests/<folder>/ may use what their folder may use, the folder itself, tests/common and
tests/support (helpers a few test programs share, such as the server fixture);
bench/ and fuzz/ are programs on top and may use every folder.

  check-layering.py --source <top folder> --map <layering map> [--qt-widgets <QtWidgets headers>]

Prints one line per fault and exits with 1 when there is any.
"""

import argparse
import os
import re
import sys

# design.md: the folders each folder may use.
USES = {
    "platform": [],
    "engine": ["platform"],
    "widgets": ["platform", "engine"],
    "viewer": ["platform", "engine", "widgets"],
    "net": ["platform", "engine", "widgets"],
    "imaging": ["platform", "engine", "widgets"],
    "authoring": ["platform", "engine", "widgets", "viewer", "net", "imaging"],
    "app": ["platform", "engine", "widgets", "viewer", "net", "imaging", "authoring"],
}
PROGRAMS = ["bench", "fuzz"]   # programs on top: may use every folder
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")
# Headers made by the build: moc output and forms compiled by uic.
GENERATED = re.compile(r"(^|/)(ui_[^/]+\.h|moc_[^/]+\.cpp|[^/]+\.moc)$")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


class Library:
    def __init__(self, name, kind):
        self.name = name
        self.kind = kind
        self.links = []
        self.sources = []
        self.folder = None


def read_map(path):
    libraries = {}
    owner = {}
    with open(path) as f:
        for line in f:
            parts = line.split()
            if len(parts) != 3:
                continue
            what, name, value = parts
            if what == "library":
                libraries[name] = Library(name, value)
            elif what == "link":
                libraries[name].links.append(value)
            elif what == "source":
                libraries[name].sources.append(value)
                owner[value] = name
    for lib in libraries.values():
        folders = {s.split("/")[0] for s in lib.sources}
        lib.folder = folders.pop() if len(folders) == 1 else lib.name.split("_")[0]
    return libraries, owner


def widget_headers(folder):
    if not folder or not os.path.isdir(folder):
        return set()
    return set(os.listdir(folder))


def strip_comments(text):
    text = re.sub(r"/\*.*?\*/", lambda m: "\n" * m.group(0).count("\n"), text, flags=re.S)
    return re.sub(r"//[^\n]*", "", text)


class Checker:
    def __init__(self, source, libraries, owner, widgets):
        self.source = source
        self.libraries = libraries
        self.owner = owner
        self.widgets = widgets
        self.faults = []
        # The widest target of each folder stands for files that no library lists.
        self.folder_ui = {}
        for lib in libraries.values():
            if lib.kind == "ui" or lib.folder not in self.folder_ui:
                self.folder_ui[lib.folder] = lib

    def where(self, path):
        """(folder, library or None, kind) of a file given by its path from the top folder."""
        top = path.split("/")[0]
        if top == "tests":
            parts = path.split("/")
            folder = parts[1] if len(parts) > 2 else "common"
            return ("tests/" + folder, None, "ui")
        if top in PROGRAMS:
            return (top, None, "ui")
        name = self.owner.get(path)
        if name:
            lib = self.libraries[name]
            return (top, lib, lib.kind)
        lib = self.folder_ui.get(top)
        return (top, lib, lib.kind if lib else "ui")

    def may_use(self, folder):
        """The folders a file of this folder may include from."""
        if folder in PROGRAMS:
            return set(USES) | {"tests/common", "tests/support"}
        if folder.startswith("tests/"):
            tested = folder[len("tests/"):]
            if tested in ("common", "support"):
                return {"platform"}
            return set(USES.get(tested, [])) | {tested, "tests/common", "tests/support"}
        return set(USES.get(folder, []))

    def resolve(self, path, name):
        here = os.path.dirname(path)
        candidates = [os.path.normpath(os.path.join(here, name)), os.path.normpath(name)]
        if path.startswith(("tests/", "bench/", "fuzz/")):
            candidates.append(os.path.normpath(os.path.join("tests/common", name)))
            candidates.append(os.path.normpath(os.path.join("tests/support", name)))
        for c in candidates:
            if os.path.isfile(os.path.join(self.source, c)):
                return c
        return None

    def fault(self, path, text):
        self.faults.append(f"{path}: {text}")

    def check_file(self, path):
        folder, lib, kind = self.where(path)
        with open(os.path.join(self.source, path), errors="replace") as f:
            text = strip_comments(f.read())
        for m in INCLUDE.finditer(text):
            quote, name = m.group(1), m.group(2)
            if quote == "<":
                base = name.split("/")[-1]
                from_widgets = name.startswith("QtWidgets/") or name == "QtWidgets" or (
                    "/" not in name and base in self.widgets)
                if kind == "core" and from_widgets:
                    self.fault(path, f"the widget-free core {lib.name if lib else folder} includes <{name}> (Qt Widgets)")
                continue
            target = self.resolve(path, name)
            if target is None:
                if not GENERATED.search(name) and folder not in PROGRAMS:
                    self.fault(path, f'"{name}" is not found from the file\'s folder, the top folder, tests/common or tests/support')
                continue
            self.check_use(path, folder, lib, kind, target, f'"{name}"')

    def check_use(self, path, folder, lib, kind, target, shown):
        tfolder, tlib, tkind = self.where(target)
        if tfolder == folder:
            if kind == "core" and tkind == "ui":
                self.fault(path, f"the widget-free core {lib.name if lib else folder} includes {shown} of {tlib.name if tlib else tfolder}, a target with windows")
            return
        if tfolder not in self.may_use(folder):
            self.fault(path, f"{folder}/ may not use {tfolder}/ ({shown})")
            return
        if kind == "core" and tkind == "ui":
            self.fault(path, f"the widget-free core {lib.name if lib else folder} includes {shown} of {tlib.name if tlib else tfolder}, a target with windows")

    def check_links(self):
        for lib in self.libraries.values():
            for dep in lib.links:
                if dep == "Qt6::Widgets" and lib.kind == "core":
                    self.fault(f"library {lib.name}", "a widget-free core links Qt Widgets")
                other = self.libraries.get(dep)
                if other is None:
                    continue
                if other.folder != lib.folder and other.folder not in USES.get(lib.folder, []):
                    self.fault(f"library {lib.name}", f"{lib.folder}/ may not link {dep} ({other.folder}/)")
                elif lib.kind == "core" and other.kind == "ui":
                    self.fault(f"library {lib.name}", f"a widget-free core links {dep}, a target with windows")

    def files(self):
        for top in list(USES) + ["tests"] + PROGRAMS:
            root = os.path.join(self.source, top)
            for d, dirs, names in os.walk(root):
                dirs[:] = sorted(x for x in dirs if x not in ("golden", "seeds"))
                for n in sorted(names):
                    if n.endswith(SOURCE_EXTENSIONS):
                        yield os.path.relpath(os.path.join(d, n), self.source)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    parser.add_argument("--map", required=True)
    parser.add_argument("--qt-widgets", default="")
    args = parser.parse_args(argv)
    libraries, owner = read_map(args.map)
    checker = Checker(os.path.abspath(args.source), libraries, owner, widget_headers(args.qt_widgets))
    count = 0
    for path in checker.files():
        checker.check_file(path)
        count += 1
    checker.check_links()
    for f in checker.faults:
        print(f)
    print(f"layering: {count} files, {len(libraries)} libraries, {len(checker.faults)} faults")
    return 1 if checker.faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
