#!/usr/bin/env python3
"""A second clone takes its compiles from the compiler cache that a first
clone of the same commit filled, and what it takes names its own files.

Two clones of a small project (at different depths), built one after the
other with one compiler cache of their own in a temporary folder (never the
user's), each through `make -C CLONE build-test`: the project's own Makefile,
with its cache settings and its test build's flags, and the project's own
CMake helpers (cmake/, the unity batches' script). The small project is one
target batched as the project batches its targets: one batch, which uses the
compile's time too (so the cache must match it by its own text, not by its
preprocessed one), and one file compiled alone, each using __FILE__. The check
fails when a compile of the second clone misses the cache; when an object or
the program of either clone holds the folder of either (every compiled path
is relative); when the second clone's program names a file of the first
clone instead of its own, relative to the clone, or, where the sanitizers
name a file as the compiler was given it, to its build folder: in its own
output (__FILE__), in AddressSanitizer's stack trace (the debug
information), in UndefinedBehaviorSanitizer's message on an index out of
bounds and in AddressSanitizer's description of a global; and when the unity
check (scripts/unity_check.py) no longer finds the function that two files of
the batch define, in those line tables.

Given the project's build folder, it first reads every compile of that build
(compile_commands.json) and fails on a definition (-D) that holds the source
or the build folder: such a definition differs from clone to clone, so the
cache would miss every object whose text uses it, in every other clone. A
test finds those folders at run time (libs/testsupport/test_paths.h).

Exit 77 (skipped) without ccache: the build then uses no cache.

Usage: cache_clones_check.py SOURCE_DIR [BUILD_DIR]
"""
import json
import os
import re
import shlex
import shutil
import subprocess
import sys
import tempfile

SKIPPED = 77
# What each clone takes from the project: the Makefile and the CMake helpers
# that make and configure its test build.
PROJECT_PARTS = ["Makefile", "cmake", "scripts/unity_groups.py"]
# ccache's results that say a compile was served from the cache.
HITS = {"direct_cache_hit", "preprocessed_cache_hit"}
# Processors a clone's build may use.
JOBS = "2"

PROBE_CMAKE = """cmake_minimum_required(VERSION 3.25)
project(ZpCacheProbe LANGUAGES CXX)
set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
list(APPEND CMAKE_MODULE_PATH ${CMAKE_SOURCE_DIR}/cmake)
include(Zephrane)
add_executable(zp_cache_probe probe/probe.h probe/main.cpp probe/batched.cpp probe/alone.cpp probe/stamped.cpp)
target_compile_options(zp_cache_probe PRIVATE ${ZP_WARNINGS})
zp_unity(zp_cache_probe)
zp_unity_assign()
"""

# main.cpp, batched.cpp and stamped.cpp share a batch; alone.cpp defines a
# macro, so it compiles alone. A run
# prints the __FILE__ of each; with an argument it reads past an array: one
# on the heap ("trace", for the stack trace), one of fixed size ("bounds",
# for UBSan's check) and a global one ("global", for ASan's description of
# it). The two files of the batch each define an internal function `twice`,
# indented so that the batching script does not see it: the unity check must,
# from the line tables of the object the cache gave.
PROBE_SOURCES = {
    "probe/probe.h": """#pragma once
const char* batchedFile();
const char* aloneFile();
int readPast(int index);
int readPastFixed(int index);
int readPastGlobal(int index);
const char* compiledAt();
""",
    "probe/main.cpp": """#include "probe.h"

#include <cstdio>
#include <cstring>

namespace {
    int twice(int value) { return 2 * value; }
}

int main(int argc, char** argv)
{
    std::printf("%s\\n%s\\n%s\\n", __FILE__, batchedFile(), aloneFile());
    std::fprintf(stderr, "compiled %s\\n", compiledAt());
    std::fflush(stdout);
    if (argc < 2)
        return 0;
    if (std::strcmp(argv[1], "bounds") == 0)
        return readPastFixed(twice(argc));
    if (std::strcmp(argv[1], "global") == 0)
        return readPastGlobal(twice(argc));
    return readPast(twice(argc));
}
""",
    "probe/batched.cpp": """#include "probe.h"

int probeTable[4] = {1, 2, 3, 4};

namespace {
    double twice(double value) { return 2 * value; }
}

const char* batchedFile() { return twice(1.0) > 0 ? __FILE__ : ""; }

int readPastFixed(int index)
{
    int values[4] = {1, 2, 3, 4};
    return values[index];
}

int readPastGlobal(int index)
{
    const int* values = probeTable;
    return values[index];
}
""",
    "probe/stamped.cpp": """#include "probe.h"

const char* compiledAt() { return __DATE__ " " __TIME__; }
""",
    "probe/alone.cpp": """#include "probe.h"

#define ZP_PROBE_ARRAY 4

const char* aloneFile() { return __FILE__; }

int readPast(int index)
{
    int* values = new int[ZP_PROBE_ARRAY]();
    const int value = values[index];
    delete[] values;
    return value;
}
""",
}
# The stack trace's frame of readPast: "in readPast(int) FILE:LINE".
TRACE_FRAME = re.compile(r" in readPast\(int\) (\S+?):\d+")
# UBSan's message: "FILE:LINE:COLUMN: runtime error: index 4 out of bounds".
BOUNDS_MESSAGE = re.compile(r"^(\S+?):\d+:\d+: runtime error: index \d+ out of bounds", re.MULTILINE)
# ASan's description of a global: "global variable 'probeTable' defined in 'FILE:LINE:COLUMN'".
GLOBAL_DESCRIPTION = re.compile(r"global variable 'probeTable' defined in '(\S+?):\d+:\d+'")


def make_clone(source, clone):
    for part in PROJECT_PARTS:
        origin = os.path.join(source, part)
        target = os.path.join(clone, part)
        os.makedirs(os.path.dirname(target), exist_ok=True)
        if os.path.isdir(origin):
            shutil.copytree(origin, target)
        else:
            shutil.copyfile(origin, target)
    files = dict(PROBE_SOURCES)
    files["CMakeLists.txt"] = PROBE_CMAKE
    for name, text in files.items():
        path = os.path.join(clone, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def run(command, env, **options):
    return subprocess.run(command, env=env, capture_output=True, text=True, **options)


def build(clone, env):
    """The test build as `make build-test` makes it, without the package
    check (-o deps: the packages are the machine's, not the clone's)."""
    result = run(["make", "--no-print-directory", "-C", clone, "-o", "deps", "build-test", "JOBS=" + JOBS], env)
    if result.returncode != 0:
        sys.exit(f"the build in {clone} failed:\n{result.stdout}{result.stderr}")


def test_tree(clone, env):
    """The Makefile's test build folder, as make itself names it."""
    result = run(["make", "--no-print-directory", "-s", "-C", clone, "-f", "Makefile", "-f", "-", "zp-test-dir"], env,
                 input="zp-test-dir:\n\t@echo $(TEST_DIR)\n")
    if result.returncode != 0 or not result.stdout.strip():
        sys.exit(f"no test build folder in the Makefile:\n{result.stdout}{result.stderr}")
    return os.path.join(clone, result.stdout.strip())


def cache_results(stats_log):
    """{object: [ccache's results]} of a build, from ccache's statistics log
    ("# object" and a line per result)."""
    results = {}
    with open(stats_log, encoding="utf-8") as f:
        current = None
        for line in f:
            line = line.strip()
            if line.startswith("# "):
                current = results.setdefault(line[2:], [])
            elif line and current is not None:
                current.append(line)
    return results


def misses(stats_log):
    """The compiles of a build that no cache entry served."""
    if not os.path.exists(stats_log):
        return ["the second clone compiled nothing through the cache"]
    return [f"{obj}: {', '.join(results)}" for obj, results in sorted(cache_results(stats_log).items())
            if not any(result in HITS for result in results)]


def check_names(clone, other, program, env):
    """Every file name the program gives is its own clone's file, relative
    to the clone (or, in the sanitizers' own messages, which name a file as
    the compiler was given it, relative to the build folder); none names the
    other clone."""
    faults = []
    tree = os.path.dirname(program)
    printed = run([program], env, cwd=tree)
    names = printed.stdout.split()
    if printed.returncode != 0 or len(names) != 3:
        return [f"the probe printed {printed.stdout!r}, {printed.stderr!r}"]
    names = [(name, [clone]) for name in names]
    for fault, pattern, what in (("trace", TRACE_FRAME, "AddressSanitizer's stack trace has no frame of readPast"),
                                 ("bounds", BOUNDS_MESSAGE, "UndefinedBehaviorSanitizer said nothing of the index"),
                                 ("global", GLOBAL_DESCRIPTION, "AddressSanitizer did not describe the global")):
        output = run([program, fault], env, cwd=tree).stderr
        found = pattern.search(output)
        if not found:
            faults.append(f"{what}:\n{output}")
        else:
            names.append((found.group(1), [clone] if fault == "trace" else [clone, tree]))
    for name, bases in names:
        if other in name or os.path.isabs(name) or not any(os.path.isfile(os.path.join(b, name)) for b in bases):
            faults.append(f"{name}: not a file of {clone} relative to {' or '.join(bases)}")
    return faults


def folders_held(clones, folders):
    """The objects and programs of the clones' builds whose bytes hold one of
    the folders."""
    found = []
    for clone in clones:
        for place, _, files in os.walk(clone):
            for name in files:
                path = os.path.join(place, name)
                if not (name.endswith(".o") or os.access(path, os.X_OK) and name.startswith("zp_")):
                    continue
                with open(path, "rb") as f:
                    data = f.read()
                found += [f"{path} holds {folder}" for folder in folders if folder.encode() in data]
    return found


def check_unity_clash(source, clone, tree, env):
    """The unity check names the two files of the batch that define `twice`."""
    check = run([sys.executable, os.path.join(source, "scripts", "unity_check.py"), tree, clone], env)
    files = ", ".join(os.path.join(clone, "probe", name) for name in ("batched.cpp", "main.cpp"))
    if check.returncode != 1 or f"twice is defined in each of {files} " not in check.stdout:
        return ["the unity check did not name the batch's two `twice`:\n" + check.stdout + check.stderr]
    return []


def folder_definitions(source, build):
    """The definitions of the build's compiles that hold one of its folders."""
    with open(os.path.join(build, "compile_commands.json"), encoding="utf-8") as f:
        compiles = json.load(f)
    found = []
    folders = [os.path.realpath(source), os.path.realpath(build), source, build]
    for entry in compiles:
        words = entry["arguments"] if "arguments" in entry else shlex.split(entry["command"])
        for word in words:
            if word.startswith("-D") and any(folder in word for folder in folders):
                found.append(f"{entry['file']}: {word} holds a folder of this clone")
    return found


def main():
    source = os.path.abspath(sys.argv[1])
    if len(sys.argv) > 2:
        found = folder_definitions(source, os.path.abspath(sys.argv[2]))
        if found:
            print("\n".join(found))
            return 1
    if not shutil.which("ccache"):
        print("no ccache: the build uses no compiler cache")
        return SKIPPED
    with tempfile.TemporaryDirectory(prefix="zp-cache-clones-") as place:
        first = os.path.join(place, "first", "zephrane")
        second = os.path.join(place, "elsewhere", "deeper", "zephrane")
        # The cache and its settings are the check's alone: none of the
        # user's (a disabled or read-only cache, another folder) applies.
        # Nor does a make this runs under pass its options or jobs on.
        env = {k: v for k, v in os.environ.items()
               if not k.startswith("CCACHE_") and k not in ("MAKEFLAGS", "MFLAGS", "MAKELEVEL", "MAKEOVERRIDES")}
        env["CCACHE_DIR"] = os.path.join(place, "cache")
        env["CCACHE_CONFIGPATH"] = os.path.join(place, "ccache.conf")
        open(env["CCACHE_CONFIGPATH"], "w", encoding="utf-8").close()
        for clone in (first, second):
            make_clone(source, clone)
        build(first, env)
        second_env = dict(env, CCACHE_STATSLOG=os.path.join(place, "second.log"))
        build(second, second_env)

        faults = misses(second_env["CCACHE_STATSLOG"])
        faults += folders_held([first, second], [first, second])
        tree = test_tree(second, env)
        faults += check_names(second, first, os.path.join(tree, "zp_cache_probe"), env)
        faults += check_unity_clash(source, second, tree, env)
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
