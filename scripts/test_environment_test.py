#!/usr/bin/env python3
"""The environment check on a small build of its own: it finds the entries of
every folder the test files name, says which lacks a variable, and leaves
the log of the run it is part of as that run wrote it.

Usage: test_environment_test.py CTEST
"""
import os
import subprocess
import sys
import tempfile
import unittest

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "test_environment.py")
CTEST = sys.argv.pop(1) if len(sys.argv) > 1 else "ctest"
RUN_LOG = "Start testing\n1/2 Test #1: a ... Passed\nthe output of a\n"


def write(path, text):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "w", encoding="utf-8") as f:
        f.write(text)


class EnvironmentCheck(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory(prefix="zp-env-check-")
        self.build = self.folder.name
        # One entry at the top, two in a sub-folder, one of them without the variable.
        write(os.path.join(self.build, "CTestTestfile.cmake"),
              'add_test([=[top]=] "/bin/true")\n'
              'set_tests_properties([=[top]=] PROPERTIES ENVIRONMENT "BUS=off;OTHER=1")\n'
              'subdirs("libs/part")\n')
        write(os.path.join(self.build, "libs", "part", "CTestTestfile.cmake"),
              'add_test([=[inner]=] "/bin/true")\n'
              'set_tests_properties([=[inner]=] PROPERTIES ENVIRONMENT "BUS=off")\n'
              'add_test([=[bare]=] "/bin/true")\n')
        self.log = os.path.join(self.build, "Testing", "Temporary", "LastTest.log")
        write(self.log, RUN_LOG)

    def tearDown(self):
        self.folder.cleanup()

    def check(self, *wanted):
        return subprocess.run([sys.executable, CHECK, CTEST, self.build, *wanted], capture_output=True, text=True)

    def test_every_folder_is_read_and_the_entry_without_the_variable_named(self):
        result = self.check("BUS=off")
        self.assertEqual(result.stdout, "bare: BUS is None, not 'off'\n", result.stderr)
        self.assertEqual(result.returncode, 1)

    def test_a_build_whose_entries_all_have_it_passes(self):
        os.remove(os.path.join(self.build, "libs", "part", "CTestTestfile.cmake"))
        result = self.check("BUS=off")
        self.assertEqual((result.returncode, result.stdout), (0, ""), result.stderr)

    def test_the_runs_log_is_left_as_it_was(self):
        self.check("BUS=off")
        with open(self.log, encoding="utf-8") as f:
            self.assertEqual(f.read(), RUN_LOG)
        self.assertEqual(os.listdir(os.path.dirname(self.log)), ["LastTest.log"])


if __name__ == "__main__":
    unittest.main()
