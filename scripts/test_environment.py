#!/usr/bin/env python3
"""Every ctest entry of a build runs with the variables the tests need.

The entries are read from ctest itself (`ctest --show-only=json-v1`), so an
entry added by any CMake file, through the test helpers or not, is checked.
Exit 1 with one line per entry that lacks one of the variables.

Usage: test_environment.py CTEST BUILD_DIR NAME=VALUE...
"""
import json
import subprocess
import sys


def main():
    ctest, build, wanted = sys.argv[1], sys.argv[2], sys.argv[3:]
    listing = subprocess.run([ctest, "--show-only=json-v1"], cwd=build, check=True, capture_output=True, text=True)
    tests = json.loads(listing.stdout)["tests"]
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
