#!/usr/bin/env python3
"""unity_groups.py ROOT MANIFEST OUT BATCH: puts the sources of each target
into unity batches (run by CMake at configure time).

MANIFEST has one line per source, "target<TAB>path", in the target's order.
OUT gets "target<TAB>path<TAB>group" for each source, the group "-" for a
source that compiles on its own. ROOT is the source tree, whose headers are
read for what they declare.

A batch compiles its files as one unit, so what a file declares at file scope,
and what the headers it includes declare, is seen by the files after it. A
batch therefore only joins files that
- each have every file-scope `using` line of the files before them in the
  batch (what an earlier file brings into scope, a later one has already):
  any two files' `using` lines are one within the other, and the batch lists
  its files from the fewest lines up,
- declare no file-scope name of their own (a helper, constant or type) that
  another file of the batch declares too or finds in one of its headers: the
  two would clash, or, as overloads, take each other's calls,
and a file that defines a macro compiles on its own. File-scope declarations
are read from the lines that start in the first column, the house layout; a
name a file declares and also finds in its own headers is the header's.

Each unit parses the headers again and compiles its own copies of what they
instantiate, so a target takes as few batches as these rules allow: the files
that may not share a batch are the edges of a graph, and the batches its
colours, taken the way that needs the fewest colours in practice (the file
whose neighbours already have the most batches first).
"""
import collections
import os
import re
import sys

MACRO_DEFINITION = re.compile(r"^\s*#\s*define\b")
USING = re.compile(r"^using\s+(?!\w+\s*=)")
ALIAS = re.compile(r"^using\s+(\w+)\s*=\s*(.*?)\s*;?$")
TYPE = re.compile(r"^(?:template\s*<.*>\s*)?(?:struct|class|union|enum(?:\s+class|\s+struct)?)\s+(?:\[\[\w+\]\]\s*)?(\w+)")
# A declaration of a class defined elsewhere: harmless when repeated.
FORWARD = re.compile(r"^(?:struct|class|union)\s+\w+\s*;")
# The declared name: the first identifier followed by "(", "[", "=", "{" or
# ";" (a function, array, constant or variable); a qualified one defines a
# member or a function declared in a header, not a file-scope name.
DECLARED = re.compile(r"(?<![\w:~])([A-Za-z_][\w:]*)\s*(?:\(|\[|=(?!=)|\{|;)")
NOT_DECLARATIONS = ("namespace", "extern \"C\"", "template", "static_assert", "typedef", "friend", "return")
KEYWORDS = {"default", "delete", "const", "constexpr", "override", "noexcept", "return", "if", "while", "for",
            "switch", "sizeof", "decltype", "alignas", "static", "inline", "nullptr", "true", "false"}
# Names that files overload on their own types by design, and keywords.
TYPE_DISPATCHED = {"operator", "main", "enum", "struct", "class", "union"}


INCLUDE = re.compile(r'^\s*#\s*include\s*[<"]([^>"]+)[>"]')
# A gtest printer is overloaded on the printed type: named with its parameters.
PRINTER = re.compile(r"\bPrintTo\s*\(([^)]*)\)")


def printer_key(line):
    match = PRINTER.search(line)
    if not match:
        return "PrintTo"
    types = [re.sub(r"\s*\b\w+\s*$", "", p.strip()) or p.strip() for p in match.group(1).split(",")]
    return "PrintTo(" + ",".join(re.sub(r"\s+", "", t) for t in types) + ")"


def file_scope(path):
    """(using lines, declared names, includes, compiles alone) of one file.
    An alias is named with what it stands for: repeating one is harmless."""
    usings, names, includes, alone = [], set(), [], False
    with open(path, encoding="utf-8", errors="replace") as f:
        for line in f:
            if MACRO_DEFINITION.match(line):
                alone = True
                continue
            match = INCLUDE.match(line)
            if match:
                includes.append(match.group(1))
                continue
            if not line or line[0] in " \t\r\n}#/*{)":
                continue
            line = line.strip()
            if USING.match(line):
                usings.append(line)
                continue
            if FORWARD.match(line):
                continue
            match = ALIAS.match(line)
            if match:
                names.add(f"{match.group(1)}={match.group(2)}")
                continue
            match = TYPE.match(line)
            if match:
                names.add(match.group(1))
                continue
            if line.startswith(NOT_DECLARATIONS):
                continue
            match = DECLARED.search(line)
            if not match:
                continue
            name = match.group(1)
            if "::" in name or name in KEYWORDS:
                continue
            # A macro call at file scope (TEST, Q_DECLARE_METATYPE, ...).
            if name.isupper() or name.startswith(("TEST", "TYPED_TEST", "INSTANTIATE", "Q_")):
                continue
            if name == "PrintTo":
                names.add(printer_key(line))
            elif name not in TYPE_DISPATCHED:
                names.add(name)
    return tuple(sorted(usings)), names, includes, alone


def bare(name):
    return name.split("=", 1)[0]


def overlap(a, b):
    """A name in both sets, unless it is the same alias in both."""
    common = {bare(n) for n in a} & {bare(n) for n in b}
    return any(bare(n) in common and not (n in a and n in b and "=" in n) for n in a | b)


class Headers:
    """The names the project's headers declare, found by file name."""

    def __init__(self, root):
        self.paths = collections.defaultdict(list)
        for folder, dirs, files in os.walk(root):
            dirs[:] = [d for d in dirs if not d.startswith((".", "build"))]
            for name in files:
                if name.endswith((".h", ".hpp")):
                    self.paths[name].append(os.path.join(folder, name))
        self.names = {}

    def declared(self, include, beside):
        local = os.path.normpath(os.path.join(beside, include))
        if os.path.isfile(local):
            path = local
        else:
            found = self.paths.get(os.path.basename(include), [])
            if len(found) != 1:
                return set()
            path = found[0]
        if path not in self.names:
            self.names[path] = file_scope(path)[1]
        return self.names[path]


class Source:
    def __init__(self, path, headers):
        self.path = path
        self.usings, names, includes, self.alone = file_scope(path)
        self.found = set()
        for include in includes:
            self.found |= headers.declared(include, os.path.dirname(path))
        # What its own headers declare, a file defines for them.
        self.own = {n for n in names if bare(n) not in {bare(h) for h in self.found} or "=" in n}


def apart(a, b):
    """Whether two files may not share a batch."""
    ua, ub = set(a.usings), set(b.usings)
    return (not (ua <= ub or ub <= ua) or overlap(a.own, b.own | b.found) or overlap(b.own, a.own | a.found))


def batches_of(members, size):
    """The batches of a target's files (each a list of indices into
    members, in the batch's order) of at most size files."""
    n = len(members)
    neighbours = [{j for j in range(n) if j != i and apart(members[i], members[j])} for i in range(n)]
    batch_of = {}
    counts = collections.Counter()
    while len(batch_of) < n:
        # The file with the most batches among its neighbours, then with the
        # most neighbours, then the first.
        i = max((i for i in range(n) if i not in batch_of),
                key=lambda i: (len({batch_of[j] for j in neighbours[i] if j in batch_of}), len(neighbours[i]), -i))
        taken = {batch_of[j] for j in neighbours[i] if j in batch_of}
        batch = 0
        while batch in taken or counts[batch] >= size:
            batch += 1
        batch_of[i] = batch
        counts[batch] += 1
    batches = collections.defaultdict(list)
    for i in range(n):
        batches[batch_of[i]].append(i)
    # Numbered by their first file; each from the fewest `using` lines up.
    return [sorted(files, key=lambda i: (len(members[i].usings), i)) for files in sorted(batches.values())]


def main():
    root, manifest, out, batch_size = sys.argv[1], sys.argv[2], sys.argv[3], int(sys.argv[4])
    headers = Headers(root)
    sources = collections.defaultdict(list)
    with open(manifest, encoding="utf-8") as f:
        for line in f:
            target, _, path = line.rstrip("\n").partition("\t")
            if path:
                sources[target].append(path)
    lines = []
    for target, paths in sources.items():
        members = [s for s in (Source(path, headers) for path in paths) if not s.alone]
        group = {}
        order = {}
        for index, batch in enumerate(batches_of(members, batch_size)):
            if len(batch) > 1:
                for place, i in enumerate(batch):
                    group[members[i].path] = str(index)
                    order[members[i].path] = place
        # Each batch's files in its order, the others where the target lists them.
        listed = sorted(paths, key=lambda p: (int(group[p]), order[p]) if p in group else (-1, 0))
        for path in paths:
            if path not in group:
                lines.append(f"{target}\t{path}\t-")
        for path in listed:
            if path in group:
                lines.append(f"{target}\t{path}\t{group[path]}")
    with open(out, "w", encoding="utf-8") as f:
        f.write("\n".join(lines) + ("\n" if lines else ""))


if __name__ == "__main__":
    main()
