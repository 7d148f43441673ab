#!/usr/bin/env python3
"""unity_check.py BUILD_DIR SOURCE_DIR: fails when a unity batch joins two
files that each define an internal function (static or in an unnamed
namespace) of the same name.

A batch compiles several .cpp files as one unit. Two internal functions with
the same name and the same parameters stop the compiler, but with different
parameters they silently become one overload set: a call in the second file
may then reach the first file's function. This reads each batch's object file
(its symbols with the source line that defined them, from the line tables the
test builds keep) and names every such pair, so that one of the functions is
renamed or one file leaves the batch (SKIP_UNITY_BUILD_INCLUSION). The line
tables name a source relative to the source folder (the build maps the
compiled paths so), as the batches (cmake/Zephrane.cmake) include theirs.
"""
import collections
import os
import re
import subprocess
import sys

# "object:address type name[<tab>source:line]"
NM_LINE = re.compile(r"^(.*?\.o):([0-9a-f]+ .*)$")
# Type-dispatched names that files overload on their own types by design.
IGNORED = re.compile(r"(^|::)(operator\b|PrintTo$)")
# Copies of one function that the compiler made ("[clone .localalias]").
CLONE = re.compile(r"( \[clone [^\]]*\])+$")


def included_sources(unity_source, root):
    with open(unity_source, encoding="utf-8") as f:
        return {os.path.normpath(os.path.join(root, m.group(1)))
                for m in re.finditer(r'#include "([^"]+)"', f.read())}


def function_key(symbol):
    """The qualified name without the parameter list, or None for what no
    two files of a batch can each define: an entity inside a function (a
    lambda, a local class's member) and a member of a class template's
    instance (its class is a header's). Members of other classes stay:
    telling them from namespace-scope functions needs the definitions."""
    name = CLONE.sub("", symbol).replace("(anonymous namespace)", "{anon}")
    depth = 0
    key = None
    for i, c in enumerate(name):
        if c in "<(":
            if c == "(" and depth == 0 and key is None:
                key = name[:i]
            depth += 1
        elif c in ">)":
            depth -= 1
        elif key is not None and depth == 0 and name.startswith("::", i):
            return None
    if key is None:
        return None
    # The qualified name after a template's return type; every scope but
    # the last with template arguments is a class template's.
    depth = 0
    parts = [""]
    for i, c in enumerate(key):
        if c == "<":
            depth += 1
        elif c == ">":
            depth -= 1
        if depth == 0 and c == " ":
            parts = [""]
        elif depth == 0 and key.startswith("::", i):
            parts.append("")
        elif depth == 0 and key.startswith("::", i - 1) and c == ":":
            continue
        else:
            parts[-1] += c
    if any("<" in scope for scope in parts[:-1]):
        return None
    return key


def internal_functions(lines, with_lines):
    """(key, symbol, source or None) of each internal function in nm's lines."""
    for line in lines:
        parts = line.split(None, 2)
        if len(parts) < 3 or parts[1] != "t":
            continue
        symbol, source = parts[2], None
        if with_lines:
            symbol, _, location = symbol.rpartition("\t")
            source = location.rsplit(":", 1)[0]
        key = function_key(symbol)
        if key is None or "{lambda" in key or IGNORED.search(key):
            continue
        yield key, symbol, source


def nm(objects, with_lines):
    """nm's lines per object, for many objects in few processes."""
    lines = collections.defaultdict(list)
    for start in range(0, len(objects), 200):
        chunk = objects[start:start + 200]
        args = ["nm", "-C", "--defined-only", "--print-file-name"] + (["-l"] if with_lines else []) + chunk
        out = subprocess.run(args, capture_output=True, text=True, check=True).stdout
        for line in out.splitlines():
            match = NM_LINE.match(line)
            if match:
                lines[match.group(1)].append(match.group(2))
    return lines


def clashes(batches, root):
    """{object: {key: files}} for the batches that define one internal name in two files."""
    found = {}
    listing = nm(sorted(batches), False)
    # Reading the line tables is slow: only for batches with an overload set.
    suspects = []
    for obj, lines in listing.items():
        symbols_by_key = collections.defaultdict(set)
        for key, symbol, _ in internal_functions(lines, False):
            symbols_by_key[key].add(symbol)
        if any(len(symbols) > 1 for symbols in symbols_by_key.values()):
            suspects.append(obj)
    if not suspects:
        return found
    for obj, lines in nm(suspects, True).items():
        files_by_key = collections.defaultdict(set)
        for key, _, source in internal_functions(lines, True):
            source = os.path.normpath(os.path.join(root, source))
            if source in batches[obj]:
                files_by_key[key].add(source)
        both = {key: files for key, files in files_by_key.items() if len(files) > 1}
        if both:
            found[obj] = both
    return found


def main():
    build, root = sys.argv[1], os.path.abspath(sys.argv[2])
    # The batches of this configuration (earlier ones may have left theirs).
    with open(os.path.join(build, "build.ninja"), encoding="utf-8") as f:
        objects = re.findall(r"^build ([^ :]*_unity/batch[^ :/]*\.cxx\.o): \S+ (\S+\.cxx)", f.read(), re.MULTILINE)
    batches = {}
    for relative, source in objects:
        obj = os.path.join(build, relative)
        if os.path.exists(obj):
            batches[obj] = included_sources(os.path.join(build, source), root)
    found = 0
    for obj, keys in sorted(clashes(batches, root).items()):
        for key, sources in sorted(keys.items()):
            found += 1
            print(f"{key} is defined in each of {', '.join(sorted(sources))} ({obj})")
    # Batches of targets this build does not make (the tools) are not there.
    print(f"{len(batches)} of {len(objects)} unity batches read, "
          f"{found} internal names defined in two of a batch's files")
    return 1 if found or not batches else 0


if __name__ == "__main__":
    sys.exit(main())
