#!/usr/bin/env python3
"""Rewrites include lines so that each names the owner of the header:
`#include "plot.h"` becomes `#include <zp2d/graphics/plot.h>` (the path below
libs/ or plugins/, or below the root for framework/, tools/ and bench/).
Headers that are not in the tree (Qt, the standard library, generated files)
are left as they are.

Usage: owner_includes.py [--root DIR] PATH...   (rewrites the files below
each folder, or the files, named and prints how many lines changed)
"""
import argparse
import os
import sys
from collections import defaultdict

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import layers  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("paths", nargs="+")
    args = parser.parse_args()
    root = os.path.abspath(args.root)
    build = layers.Build(root)
    reach = build.reach()
    tracked = set(build.files)
    by_suffix = defaultdict(list)
    for f in build.files:
        if f.endswith(layers.SOURCE_ENDINGS):
            by_suffix[os.path.basename(f)].append(f)
    named = [os.path.relpath(os.path.abspath(p), root) for p in args.paths]
    files = {p for p in named if os.path.isfile(os.path.join(root, p))}
    folders = [p.rstrip("/") + "/" for p in named if p not in files]
    changed = unresolved = 0
    for path in build.files:
        if not path.endswith(layers.SOURCE_ENDINGS) or not (path in files or any(path.startswith(f) for f in folders)):
            continue
        full = os.path.join(root, path)
        lines = open(full, encoding="utf-8", newline="").read().split("\n")
        mine, _ = build.library_of(path)
        edited = False
        for i, line in enumerate(lines):
            m = layers.INCLUDE.match(line)
            if not m:
                continue
            name, quoted = m.group(3), m.group(2) == '"'
            target = layers.resolve(name, quoted, path, by_suffix, tracked)
            if target is None:
                # Several headers of that name: the one of a library this one depends on.
                candidates = [c for c in by_suffix.get(os.path.basename(name), []) if c.endswith("/" + name)]
                owned = [c for c in candidates if build.library_of(c)[0] in reach.get(mine, set()) | {mine}]
                if len(owned) == 1:
                    target = owned[0]
                elif candidates:
                    print(f"{path}:{i + 1}: cannot tell which {name} is meant", file=sys.stderr)
                    unresolved += 1
                    continue
                else:
                    continue
            wanted = layers.owner_name(target)
            if name == wanted and not quoted:
                continue
            lines[i] = f"{m.group(1)}<{wanted}>{m.group(4)}"
            edited = True
            changed += 1
        if edited:
            with open(full + ".tmp", "w", encoding="utf-8", newline="") as f:
                f.write("\n".join(lines))
            os.replace(full + ".tmp", full)
    print(f"{changed} include lines now name their owner" + (f"; {unresolved} left" if unresolved else ""))
    return 1 if unresolved else 0


if __name__ == "__main__":
    sys.exit(main())
