#!/usr/bin/env python3
"""Fails when one qualified name has two definitions in one program: every class, struct, union
and enum defined at namespace scope (outside unnamed namespaces) is collected from the sources,
and a name defined in two places is a fault. Two such definitions break the one-definition rule
silently (the linker keeps one of them); a name used twice gets a namespace per unit.

A program is the libraries (every source folder) plus one folder of programs: tests/<folder>/
with tests/common/, or bench/<name>/, or fuzz/<name>/ (with fuzz/'s shared entry).

  check-definitions.py --source <top folder>

Prints one line per fault and exits with 1 when there is any.
"""

import argparse
import bisect
import os
import re
import sys

LIBRARY_FOLDERS = ["platform", "engine", "widgets", "viewer", "net", "imaging", "authoring", "app"]
PROGRAM_FOLDERS = ["tests", "bench", "fuzz"]
SOURCE_EXTENSIONS = (".h", ".hpp", ".cpp", ".cc")

NAME = r"[A-Za-z_]\w*"
TYPE_HEAD = re.compile(
    r"^(?:typedef\s+)?(?:template\s*<.*>\s*)?(class|struct|union|enum(?:\s+class|\s+struct)?)\s+"
    r"(?:\[\[[^\]]*\]\]\s*)?(" + NAME + r")\s*(?:final\s*)?(?::(?!:)[^{]*)?$", re.S)
NAMESPACE_HEAD = re.compile(r"^(?:inline\s+)?namespace\s*(" + NAME + r"(?:\s*::\s*" + NAME + r")*)?\s*$")
LINKAGE_HEAD = re.compile(r'^extern\s*""\s*$')


def blank_out(text):
    """The text with comments, string and character literals and preprocessor lines replaced by
    blanks (line ends kept, so that line numbers stay)."""
    out = []
    i, n = 0, len(text)
    line_start = True
    while i < n:
        c = text[i]
        if line_start and c in " \t":
            out.append(c)
            i += 1
            continue
        if line_start and c == "#":
            # a preprocessor line, with its continuations
            while i < n and text[i] != "\n":
                if text[i] == "\\" and i + 1 < n and text[i + 1] == "\n":
                    out.append(" \n")
                    i += 2
                    continue
                out.append(" ")
                i += 1
            continue
        line_start = False
        if text.startswith("//", i):
            while i < n and text[i] != "\n":
                out.append(" ")
                i += 1
            continue
        if text.startswith("/*", i):
            end = text.find("*/", i + 2)
            end = n if end < 0 else end + 2
            out.append(re.sub(r"[^\n]", " ", text[i:end]))
            i = end
            continue
        if c == 'R' and text.startswith('R"', i):
            m = re.match(r'R"([^(\s]*)\(', text[i:])
            if m:
                close = ")" + m.group(1) + '"'
                end = text.find(close, i + m.end())
                end = n if end < 0 else end + len(close)
                out.append('""' + re.sub(r"[^\n]", " ", text[i + 2:end]))
                i = end
                continue
        if c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c + " " * (min(j, n - 1) - i - 1))
            i = j + 1
            continue
        if c == "\n":
            line_start = True
        out.append(c)
        i += 1
    return "".join(out)


def definitions(text):
    """(qualified name, line) of every type defined at namespace scope outside unnamed
    namespaces."""
    text = blank_out(text)
    line_starts = [0] + [m.end() for m in re.finditer("\n", text)]
    found = []
    stack = []   # ("ns", name) | ("anon",) | ("link",) | ("other",)
    head_start = 0
    for i, c in enumerate(text):
        if c == ";":
            head_start = i + 1
        elif c == "{":
            raw = text[head_start:i]
            head = " ".join(raw.split())
            head_line = bisect.bisect_right(line_starts, head_start + len(raw) - len(raw.lstrip()))
            m = NAMESPACE_HEAD.match(head)
            if m:
                stack.append(("ns", re.sub(r"\s", "", m.group(1))) if m.group(1) else ("anon",))
            elif LINKAGE_HEAD.match(head):
                stack.append(("link",))
            else:
                t = TYPE_HEAD.match(head)
                if t and all(s[0] in ("ns", "link") for s in stack):
                    scope = [s[1] for s in stack if s[0] == "ns"]
                    found.append(("::".join(scope + [t.group(2)]), head_line))
                stack.append(("other",))
            head_start = i + 1
        elif c == "}":
            if stack:
                stack.pop()
            head_start = i + 1
    return found


def source_files(top, folder):
    root = os.path.join(top, folder)
    for d, dirs, names in os.walk(root):
        dirs[:] = sorted(x for x in dirs if x not in ("golden", "seeds"))
        for n in sorted(names):
            if n.endswith(SOURCE_EXTENSIONS):
                yield os.path.relpath(os.path.join(d, n), top)


def programs(top):
    """The program folders, each a list of files (besides the libraries)."""
    result = []
    tests = os.path.join(top, "tests")
    common = list(source_files(top, "tests/common")) if os.path.isdir(os.path.join(tests, "common")) else []
    for parent in PROGRAM_FOLDERS:
        root = os.path.join(top, parent)
        if not os.path.isdir(root):
            continue
        shared = [f for f in source_files(top, parent) if os.path.dirname(f) == parent]
        if parent == "tests":
            shared = common
        for sub in sorted(os.listdir(root)):
            if sub == "common" or not os.path.isdir(os.path.join(root, sub)):
                continue
            result.append((f"{parent}/{sub}", shared + list(source_files(top, f"{parent}/{sub}"))))
    return result


def check(top):
    cache = {}

    def defs(path):
        if path not in cache:
            with open(os.path.join(top, path), errors="replace") as f:
                cache[path] = definitions(f.read())
        return cache[path]

    library_files = [f for folder in LIBRARY_FOLDERS if os.path.isdir(os.path.join(top, folder))
                     for f in source_files(top, folder)]
    faults = []
    seen_faults = set()

    def scan(files, program):
        where = {}
        for path in files:
            for name, line in defs(path):
                if name in where:
                    first = where[name]
                    key = (name, first, (path, line))
                    if key not in seen_faults:
                        seen_faults.add(key)
                        faults.append(f"{name}: defined in {first[0]}:{first[1]} and {path}:{line}"
                                      + (f" ({program})" if program else ""))
                else:
                    where[name] = (path, line)

    scan(library_files, "")
    for program, files in programs(top):
        scan(library_files + files, program)
    return faults, len(cache)


def main(argv):
    parser = argparse.ArgumentParser()
    parser.add_argument("--source", required=True)
    args = parser.parse_args(argv)
    faults, count = check(os.path.abspath(args.source))
    for f in faults:
        print(f)
    print(f"definitions: {count} files, {len(faults)} names defined twice")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv[1:]))
