#!/usr/bin/env python3
"""The shape of the build, read from the CMake files and the include lines.

Checks that the layers hold (exit 1 with one line per fault):
  - no CMake file reaches into a sibling folder (`../`);
  - the libraries depend on each other without a cycle, and only downwards:
    libs <- framework <- each plug-in <- framework/main, never from one
    plug-in into the other;
  - a file includes only headers of its own library or of one it depends on
    (directly or through others), and nothing in framework/ but
    framework/main includes a plug-in;
  - every include of one of our headers names its owner
    (`#include <zp2d/graphics/plot.h>`, not `#include "plot.h"`).
With --picture FILE it also draws the libraries as an SVG picture, one row a
floor (a library sits above everything it depends on), the arrows those of
the declared dependencies that no other path already implies.

Usage: layers.py [--root DIR] [--picture FILE] [--no-owner-check]
"""
import argparse
import html
import os
import re
import subprocess
import sys
from collections import defaultdict

SOURCE_ENDINGS = (".cpp", ".h", ".hpp", ".inc")
# Folders whose files belong to the library above them but may include any
# library their programs link: tests, fuzz targets and their support.
TEST_FOLDERS = {"tests", "fuzz", "testplugin", "testsupport"}
LIBRARY_CALL = re.compile(r"\b(zp_add_library|add_library)\s*\(", re.S)
PARENT_STEP = re.compile(r'(^|[/\s"])\.\.($|[/\s)"])')
INCLUDE = re.compile(r'^(\s*#\s*include\s*)([<"])([^>"]+)[>"](.*)$')


def tracked_files(root):
    try:
        out = subprocess.run(["git", "-C", root, "ls-files"], check=True, capture_output=True, text=True).stdout
        return [line for line in out.splitlines() if line]
    except (OSError, subprocess.CalledProcessError):
        # Not a checkout (an unpacked source tree): every file but the builds'.
        found = []
        for folder, subfolders, names in os.walk(root):
            subfolders[:] = [d for d in subfolders if not d.startswith(".") and d != "build"]
            found += [os.path.relpath(os.path.join(folder, n), root) for n in names]
        return sorted(found)


def strip_cmake_comments(text):
    lines = []
    for line in text.splitlines():
        # A '#' outside a quoted string starts a comment.
        quoted = False
        cut = len(line)
        for i, c in enumerate(line):
            if c == '"':
                quoted = not quoted
            elif c == "#" and not quoted:
                cut = i
                break
        lines.append(line[:cut])
    return "\n".join(lines)


def call_arguments(text, start):
    depth = 0
    for i in range(start, len(text)):
        if text[i] == "(":
            depth += 1
        elif text[i] == ")":
            depth -= 1
            if depth == 0:
                return text[start + 1:i].split()
    return []


def owner_name(path):
    """The include path of a tracked file: below libs/ or plugins/, else below the root."""
    parts = path.split("/")
    if parts[0] in ("libs", "plugins") and len(parts) > 2:
        return "/".join(parts[1:])
    return path


class Build:
    def __init__(self, root):
        self.root = root
        self.files = tracked_files(root)
        self.libraries = {}  # name -> folder
        self.deps = defaultdict(set)
        self.listed = {}  # a source file named in a library's SOURCES -> that library
        self.cmake_faults = []
        for path in self.files:
            if os.path.basename(path) != "CMakeLists.txt":
                continue
            text = strip_cmake_comments(open(os.path.join(root, path), encoding="utf-8").read())
            folder = os.path.dirname(path)
            for number, line in enumerate(text.splitlines(), 1):
                if PARENT_STEP.search(line):
                    self.cmake_faults.append(f"{path}:{number}: reaches into a sibling folder: {line.strip()}")
            for match in LIBRARY_CALL.finditer(text):
                args = call_arguments(text, match.end() - 1)
                if not args:
                    continue
                name = args[0]
                self.libraries[name] = folder
                section = None
                for word in args[1:]:
                    if word in ("SOURCES", "DEPS", "PRIVATE_DEPS", "STATIC", "INTERFACE", "EXCLUDE_FROM_ALL"):
                        section = word
                    elif section in ("DEPS", "PRIVATE_DEPS"):
                        self.deps[name].add(word)
                    elif section in ("SOURCES", None) and not word.startswith("$"):
                        self.listed.setdefault(os.path.normpath(os.path.join(folder, word)), name)
            for match in re.finditer(r"\btarget_link_libraries\s*\(", text):
                args = call_arguments(text, match.end() - 1)
                if args:
                    self.deps[args[0]].update(a for a in args[1:] if a not in ("PUBLIC", "PRIVATE", "INTERFACE"))
        for name in self.libraries:
            self.deps[name] = {d for d in self.deps[name] if d in self.libraries}
        # The library a folder's files belong to: the nearest folder above that builds one.
        self.folder_library = {}
        for name, folder in self.libraries.items():
            if os.path.basename(folder) not in TEST_FOLDERS:
                self.folder_library.setdefault(folder, name)

    def library_of(self, path):
        folder = os.path.dirname(path)
        in_tests = any(part in TEST_FOLDERS for part in folder.split("/"))
        if path in self.listed and not in_tests:
            return self.listed[path], False
        while True:
            if folder in self.folder_library:
                return self.folder_library[folder], in_tests
            if not folder:
                return None, in_tests
            folder = os.path.dirname(folder)

    def cycles(self):
        faults, state = [], {}

        def visit(node, stack):
            state[node] = 1
            stack.append(node)
            for dep in sorted(self.deps[node]):
                if state.get(dep) == 1:
                    faults.append("library cycle: " + " -> ".join(stack[stack.index(dep):] + [dep]))
                elif dep not in state:
                    visit(dep, stack)
            stack.pop()
            state[node] = 2

        for name in sorted(self.libraries):
            if name not in state:
                visit(name, [])
        return faults

    def reach(self):
        memo = {}

        def below(node):
            if node not in memo:
                memo[node] = set()
                out = set()
                for dep in self.deps[node]:
                    out.add(dep)
                    out |= below(dep)
                memo[node] = out
            return memo[node]

        return {name: below(name) for name in self.libraries}


def floor_of(folder):
    """The layer of a folder: libs, framework, a plug-in, the program, the drivers."""
    if folder.startswith("framework/main"):
        return 3, "framework/main"
    for prefix, rank in (("libs/", 0), ("framework/", 1), ("plugins/zp2d", 2), ("plugins/zp3d", 2)):
        if folder.startswith(prefix):
            return rank, prefix.rstrip("/")
    return 4, folder.split("/")[0]


def layer_faults(build):
    """Dependencies that run up the layers or from one plug-in into the other."""
    faults = []
    for name, folder in sorted(build.libraries.items()):
        if any(p in TEST_FOLDERS for p in folder.split("/")):
            continue
        rank, area = floor_of(folder)
        for dep in sorted(build.deps[name]):
            dep_rank, dep_area = floor_of(build.libraries[dep])
            if dep_rank > rank or (dep_rank == rank == 2 and dep_area != area):
                faults.append(f"{name} ({folder}) depends on {dep} ({build.libraries[dep]}), against the layers")
    return faults


def resolve(include, quoted, path, by_suffix, tracked):
    if quoted:
        near = os.path.normpath(os.path.join(os.path.dirname(path), include))
        if near in tracked:
            return near
    candidates = by_suffix.get(os.path.basename(include), [])
    candidates = [c for c in candidates if c == include or c.endswith("/" + include) or owner_name(c) == include]
    if len(candidates) == 1:
        return candidates[0]
    same = [c for c in candidates if os.path.dirname(c) == os.path.dirname(path)]
    return same[0] if len(same) == 1 else None


def check(build, owner_check):
    faults = list(build.cmake_faults) + build.cycles() + layer_faults(build)
    reach = build.reach()
    tracked = set(build.files)
    by_suffix = defaultdict(list)
    for f in build.files:
        if f.endswith(SOURCE_ENDINGS):
            by_suffix[os.path.basename(f)].append(f)
    for path in build.files:
        if not path.endswith(SOURCE_ENDINGS) or path.startswith("build/"):
            continue
        mine, in_tests = build.library_of(path)
        for number, line in enumerate(open(os.path.join(build.root, path), encoding="utf-8", errors="replace"), 1):
            m = INCLUDE.match(line)
            if not m:
                continue
            target = resolve(m.group(3), m.group(2) == '"', path, by_suffix, tracked)
            if target is None:
                continue
            if owner_check and m.group(3) != owner_name(target):
                faults.append(f"{path}:{number}: names {m.group(3)} without its owner (<{owner_name(target)}>)")
            if path.startswith("framework/") and not path.startswith("framework/main/") \
                    and target.startswith("plugins/"):
                faults.append(f"{path}:{number}: the framework includes a plug-in header {target}")
            theirs, _ = build.library_of(target)
            if in_tests or mine is None or theirs is None or theirs == mine:
                continue
            if theirs not in reach[mine]:
                faults.append(f"{path}:{number}: {mine} includes {target} of {theirs}, which it does not depend on")
    return faults


AREAS = [("framework/main", "#f4d9a8"), ("plugins/zp2d", "#cfe3f7"), ("plugins/zp3d", "#d7f0d2"),
         ("framework", "#eadcf5"), ("libs", "#eeeeee"), ("tools", "#fff4c2"), ("", "#ffffff")]


def picture(build, out):
    names = sorted(n for n, f in build.libraries.items()
                   if not any(p in TEST_FOLDERS for p in f.split("/")) and not f.startswith(("tools", "bench"))
                   and "_fuzz_" not in n)
    deps = {n: {d for d in build.deps[n] if d in names} for n in names}
    floor = {}

    def height(n):
        if n not in floor:
            floor[n] = 0
            floor[n] = 1 + max((height(d) for d in deps[n]), default=-1)
        return floor[n]

    for n in names:
        height(n)
    reach = build.reach()
    # Only the arrows that no longer path implies.
    arrows = [(n, d) for n in names for d in sorted(deps[n])
              if not any(d in reach[o] for o in deps[n] if o != d)]
    rows = defaultdict(list)
    for n in names:
        rows[floor[n]].append(n)

    def area(n):
        folder = build.libraries[n]
        return next(i for i, (a, _) in enumerate(AREAS) if folder.startswith(a))

    box_w, box_h, gap_x, gap_y, margin = 150, 26, 12, 48, 20
    for r in rows.values():
        r.sort(key=lambda n: (area(n), build.libraries[n]))
    # From the bottom up, each library under the middle of what it depends on,
    # within its area's group, so that fewer arrows cross.
    slot = {}
    for f in sorted(rows):
        if f:
            middle = {n: sum(slot.get(d, 0) for d in deps[n]) / max(1, len(deps[n])) for n in rows[f]}
            rows[f].sort(key=lambda n: (area(n), middle[n]))
        for i, n in enumerate(rows[f]):
            slot[n] = i - len(rows[f]) / 2
    width = margin * 2 + max(len(r) for r in rows.values()) * (box_w + gap_x)
    top = max(rows)
    height_px = margin * 2 + (top + 1) * (box_h + gap_y) + 40
    pos = {}
    for f, r in rows.items():
        y = margin + (top - f) * (box_h + gap_y)
        x0 = (width - len(r) * (box_w + gap_x) + gap_x) / 2
        for i, n in enumerate(r):
            pos[n] = (x0 + i * (box_w + gap_x), y)
    parts = [f'<svg xmlns="http://www.w3.org/2000/svg" width="{width:.0f}" height="{height_px}" '
             f'font-family="sans-serif" font-size="10">',
             '<defs><marker id="a" markerWidth="6" markerHeight="6" refX="5" refY="3" orient="auto">'
             '<path d="M0,0 L6,3 L0,6 z" fill="#888"/></marker></defs>',
             f'<rect width="{width:.0f}" height="{height_px}" fill="white"/>']
    for n, d in arrows:
        (x1, y1), (x2, y2) = pos[n], pos[d]
        # Leave the box on the side the arrow heads for, so that an arrow
        # does not seem to start from a box below its own.
        start = x1 + box_w / 2 + max(-box_w / 2 + 6, min(box_w / 2 - 6, (x2 - x1) / 3))
        parts.append(f'<line x1="{start:.0f}" y1="{y1 + box_h}" x2="{x2 + box_w / 2:.0f}" y2="{y2}" '
                     'stroke="#999" stroke-width="0.6" marker-end="url(#a)"/>')
    for n in names:
        x, y = pos[n]
        colour = AREAS[area(n)][1]
        parts.append(f'<rect x="{x:.0f}" y="{y}" width="{box_w}" height="{box_h}" rx="3" fill="{colour}" '
                     'stroke="#555" stroke-width="0.7"/>')
        parts.append(f'<text x="{x + box_w / 2:.0f}" y="{y + 11}" text-anchor="middle">{html.escape(n)}</text>')
        parts.append(f'<text x="{x + box_w / 2:.0f}" y="{y + 22}" text-anchor="middle" fill="#555" font-size="8">'
                     f'{html.escape(build.libraries[n])}</text>')
    x = margin
    for label, colour in AREAS[:5]:
        parts.append(f'<rect x="{x}" y="{height_px - 30}" width="12" height="12" fill="{colour}" stroke="#555"/>')
        parts.append(f'<text x="{x + 16}" y="{height_px - 20}">{label}</text>')
        x += 130
    parts.append("</svg>")
    with open(out + ".tmp", "w", encoding="utf-8") as f:
        f.write("\n".join(parts) + "\n")
    os.replace(out + ".tmp", out)
    print(f"{out}: {len(names)} libraries on {top + 1} floors, {len(arrows)} arrows")


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--root", default=os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
    parser.add_argument("--picture")
    parser.add_argument("--no-owner-check", action="store_true")
    args = parser.parse_args()
    build = Build(os.path.abspath(args.root))
    if args.picture:
        picture(build, args.picture)
    faults = check(build, not args.no_owner_check)
    for fault in faults:
        print(fault)
    print(f"{len(build.libraries)} libraries: " + ("the layers hold" if not faults else f"{len(faults)} faults"))
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
