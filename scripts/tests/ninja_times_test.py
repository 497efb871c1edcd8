#!/usr/bin/env python3
"""Cases of scripts/ninja_times.py: a small build folder's record (build.ninja and
.ninja_log, made in a temporary folder removed after each case, however it ends) summed by
kind of step, by program and by link, and the answers to a folder that is no build's.

  ninja_times_test.py          the cases (CTest runs them)
"""
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "ninja_times.py")

# A library of two batches, a test program of one batch that links it, the program's link,
# the library's archive, a precompiled header and a custom step, as CMake writes them.
BUILD_NINJA = """\
rule CXX_COMPILER__lib_a_Debug
  command = c++ $in
build lib/CMakeFiles/lib_a.dir/lib_a_unity_0.cpp.o: CXX_COMPILER__lib_a_Debug /src/lib_a_unity_0.cpp || order
  FLAGS = -O1
build lib/CMakeFiles/lib_a.dir/lib_a_unity_1.cpp.o: CXX_COMPILER__lib_a_Debug /src/lib_a_unity_1.cpp
build lib/liblib_a.a: CXX_STATIC_LIBRARY_LINKER__lib_a_Debug lib/CMakeFiles/lib_a.dir/lib_a_unity_0.cpp.o
build lib/CMakeFiles/a_tests.dir/a_tests_0_unity_0.cpp.o: CXX_COMPILER__a_tests_Debug /src/a_test.cpp
build tests/a_tests: CXX_EXECUTABLE_LINKER__a_tests_Debug lib/CMakeFiles/a_tests.dir/a_tests_0_unity_0.cpp.o lib/liblib_a.a
build lib/CMakeFiles/pch.dir/cmake_pch.hxx.pch: CXX_COMPILER__pch_Debug /src/cmake_pch.hxx.cxx
build gen/table.c gen/table.h: CUSTOM_COMMAND /src/table.py
build all: phony tests/a_tests
"""

# Times in ms. The first batch ran twice: its later run (4,000 ms) counts. The custom step
# made two outputs, one step.
NINJA_LOG = """\
# ninja log v5
0\t9000\t0\tlib/CMakeFiles/lib_a.dir/lib_a_unity_0.cpp.o\taaaa
0\t3000\t0\tlib/CMakeFiles/lib_a.dir/lib_a_unity_1.cpp.o\tbbbb
0\t500\t0\tgen/table.c\tcccc
0\t500\t0\tgen/table.h\tcccc
0\t1500\t0\tlib/CMakeFiles/pch.dir/cmake_pch.hxx.pch\tdddd
10000\t14000\t0\tlib/CMakeFiles/lib_a.dir/lib_a_unity_0.cpp.o\teeee
14000\t14200\t0\tlib/liblib_a.a\tffff
14200\t20200\t0\tlib/CMakeFiles/a_tests.dir/a_tests_0_unity_0.cpp.o\tgggg
20200\t21000\t0\ttests/a_tests\thhhh
"""


class NinjaTimes(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp(prefix="camera-test-ninja-times-")
        self.addCleanup(shutil.rmtree, self.folder, True)

    def run_script(self, *args):
        return subprocess.run([sys.executable, SCRIPT, self.folder, *args], capture_output=True, text=True)

    def write(self, name, text):
        with open(os.path.join(self.folder, name), "w", encoding="utf-8") as f:
            f.write(text)

    def test_a_builds_steps_are_summed_by_kind_program_and_link(self):
        self.write("build.ninja", BUILD_NINJA)
        self.write(".ninja_log", NINJA_LOG)
        result = self.run_script("--top", "3")
        self.assertEqual(result.returncode, 0, result.stderr)
        out = result.stdout
        # 4 + 3 + 0.5 + 1.5 + 0.2 + 6 + 0.8 s in seven steps.
        for line in (f"{self.folder}: 7 steps, 16 s of step time",
                     "  libraries' and programs' compiles: 7 s in 2 steps",
                     "  test sources' compiles: 6 s in 1 steps",
                     "  precompiled headers: 2 s in 1 steps",
                     "  links: 1 s in 1 steps",
                     "  archives: 0 s in 1 steps",
                     "  other steps: 0 s in 1 steps",
                     "  lib: 7 s in 2 steps",
                     "  a_tests: 6.0 s in 1 steps",
                     "  a_tests: 0.8 s"):
            self.assertIn(line + "\n", out)
        largest = out.split("the 3 largest steps:\n")[1].split("\n\n")[0].splitlines()
        self.assertEqual(largest, ["     6.0 s  lib/CMakeFiles/a_tests.dir/a_tests_0_unity_0.cpp.o",
                                   "     4.0 s  lib/CMakeFiles/lib_a.dir/lib_a_unity_0.cpp.o",
                                   "     3.0 s  lib/CMakeFiles/lib_a.dir/lib_a_unity_1.cpp.o"])

    def test_a_folder_without_a_builds_record_is_refused_by_name(self):
        cases = [
            ("no build.ninja", {".ninja_log": NINJA_LOG}, "build.ninja"),
            ("no record", {"build.ninja": BUILD_NINJA}, ".ninja_log"),
            ("not a ninja log", {"build.ninja": BUILD_NINJA, ".ninja_log": "hello\n"}, "not a ninja log"),
        ]
        for name, files, said in cases:
            with self.subTest(name):
                for old in ("build.ninja", ".ninja_log"):
                    if os.path.exists(os.path.join(self.folder, old)):
                        os.remove(os.path.join(self.folder, old))
                for file, text in files.items():
                    self.write(file, text)
                result = self.run_script()
                self.assertNotEqual(result.returncode, 0)
                self.assertIn(said, result.stderr)
                self.assertNotIn("Traceback", result.stderr)


if __name__ == "__main__":
    unittest.main()
