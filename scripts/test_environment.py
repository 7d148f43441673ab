#!/usr/bin/env python3
"""Every ctest entry of a build runs with the variables the tests need.

The entries are read from ctest itself (`ctest --show-only=json-v1`), so an
entry added by any CMake file, through the test helpers or not, is checked.
ctest writes its log (Testing/Temporary/LastTest.log) wherever it runs, and
this check runs inside a run of the build's tests: it lists a copy of the
build's test files in a folder of its own, so that the run's log keeps every
entry's output. Exit 1 with one line per entry that lacks one of the
variables.

Usage: test_environment.py CTEST BUILD_DIR NAME=VALUE...
"""
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

TEST_FILE = "CTestTestfile.cmake"
SUBDIRS = re.compile(r'^subdirs\("([^"]*)"\)', re.M)


def copy_test_files(build, into):
    """The build's test files, each in its folder's place below `into`.

    A test file names its sub-folders relative to its own (`subdirs("x")`)
    and everything else by its full path, so the copy lists what the build
    lists; the copy follows the sub-folders the files name, as ctest does."""
    copied = 0
    pending = [""]
    while pending:
        folder = pending.pop()
        source = os.path.join(build, folder, TEST_FILE)
        if not os.path.isfile(source):
            continue
        target = os.path.join(into, folder)
        os.makedirs(target, exist_ok=True)
        shutil.copyfile(source, os.path.join(target, TEST_FILE))
        copied += 1
        with open(source, encoding="utf-8") as text:
            for sub in SUBDIRS.findall(text.read()):
                # A full path is read where it is: reading writes no log.
                if not os.path.isabs(sub):
                    pending.append(os.path.normpath(os.path.join(folder, sub)))
    return copied


def list_tests(ctest, build):
    with tempfile.TemporaryDirectory(prefix="zp-test-list-") as place:
        if not copy_test_files(build, place):
            return []
        listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=place, check=True, capture_output=True,
                                 text=True)
    return json.loads(listing.stdout)["tests"]


def main():
    ctest, build, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
    tests = list_tests(ctest, build)
    faults = []
    for test in tests:
        environment = []
        for prop in test.get("properties", []):
            if prop["name"] == "ENVIRONMENT":
                environment = prop["value"]
        # A later setting of a name replaces an earlier one.
        values = dict(item.split("=", 1) for item in environment if "=" in item)
        for variable in wanted:
            name, value = variable.split("=", 1)
            if values.get(name) != value:
                faults.append(f"{test['name']}: {name} is {values.get(name)!r}, not {value!r}")
    for fault in faults:
        print(fault)
    if not tests:
        print("no entries found in " + build)
        return 1
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
