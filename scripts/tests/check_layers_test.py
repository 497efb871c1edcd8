#!/usr/bin/env python3
"""Cases of scripts/check_layers.py: each way the check fails, on small trees made in a
temporary folder (removed after each case, however it ends), and the floors it prints.

  check_layers_test.py          the cases (CTest runs them)
"""
import contextlib
import io
import os
import shutil
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), ".."))
import check_layers  # noqa: E402

# A tree of three floors and two top folders: base/ (the ground, a header-only helper beside
# it) and top/ (a service on the ground, and its user).
CLEAN = {
    "base/CMakeLists.txt": "camera_subdirs()\n",
    "base/ground/CMakeLists.txt": "camera_library(base_ground SOURCES ground.cpp DEPS)\n",
    "base/ground/ground.h": "#pragma once\nint ground();\n",
    "base/ground/ground.cpp": '#include "base/ground/ground.h"\n#include "base/bytes/bytes.h"\nint ground() { return 1; }\n',
    "base/bytes/bytes.h": "#pragma once\n#include <cstdint>\n",
    "top/CMakeLists.txt": "camera_subdirs()\n",
    "top/service/CMakeLists.txt": "camera_library(top_service SOURCES service.cpp DEPS base_ground top_service_ids)\n"
                                  "camera_headers(top_service_ids HEADERS service_ids.h)\n",
    "top/service/service.h": '#pragma once\n#include "top/service/service_ids.h"\nint service();\n',
    "top/service/service_ids.h": "#pragma once\nconstexpr int kServiceId = 3;\n",
    "top/service/service.cpp": '#include "top/service/service.h"\n#include "base/ground/ground.h"\n'
                               "int service() { return ground() + kServiceId; }\n",
    "top/user/CMakeLists.txt": "camera_library(top_user SOURCES user.cpp DEPS top_service)\n"
                               "camera_test(top_user_tests SOURCES tests/user_test.cpp DEPS top_user)\n",
    "top/user/user.cpp": '#include "top/service/service.h"\nint user() { return service(); }\n',
    # A case may include what its program links; the cases' own files are not read.
    "top/user/tests/user_test.cpp": '#include "top/service/service.h"\n#include "base/ground/ground.h"\n',
}


class LayerCheck(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp(prefix="camera-test-layers-")
        self.addCleanup(shutil.rmtree, self.root, True)
        # The check's tables, as each case leaves them.
        for name in ("GROUND", "KNOWN_INCLUDES"):
            self.addCleanup(setattr, check_layers, name, getattr(check_layers, name))
        check_layers.GROUND = ["base_ground"]
        check_layers.KNOWN_INCLUDES = {}

    def tree(self, files):
        for path, text in files.items():
            full = os.path.join(self.root, path)
            os.makedirs(os.path.dirname(full), exist_ok=True)
            if text is None:
                os.remove(full)
                continue
            with open(full, "w", encoding="utf-8") as f:
                f.write(text)

    def run_check(self, *argv):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_layers.main(["--root", self.root, *argv], out=out, err=err)
        return status, out.getvalue(), err.getvalue()

    def test_a_tree_whose_includes_follow_its_links_passes_and_prints_each_folders_floors(self):
        self.tree(CLEAN)
        status, out, err = self.run_check("--libraries")
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"\n  base/ +floor 1 +calls -\n")
        self.assertRegex(out, r"\n  top/ +floor 2-3 +calls base/\n")
        self.assertRegex(out, r"\n +3 top_user +top/user/ +top_service\n")
        self.assertRegex(out, r"\n +1 top_service_ids +top/service/ +-\n")
        status, out, err = self.run_check("--floors", "top")
        self.assertEqual(status, 0)
        self.assertRegex(out, r"\n  top/service/ +floor 2 +calls base/\n")
        self.assertRegex(out, r"\n  top/user/ +floor 3 +calls top/service/\n")
        # The libraries each test program links (a header target links nothing).
        status, out, err = self.run_check("--stats")
        self.assertEqual(status, 0)
        self.assertIn("DEPS graph: 4 libraries (1 of them header targets), 3 edges, loops of none\n", out)
        self.assertIn("DEPS graph: 1 test programs, median 3 of the project's libraries, largest 3 (top_user_tests), "
                      "0 over 100, 0 link 80 or more\n", out)

    def test_a_programs_libraries_are_printed_under_the_dependency_that_brings_them(self):
        self.tree(CLEAN)
        self.tree({"top/user/CMakeLists.txt": "camera_library(top_user SOURCES user.cpp DEPS top_service)\n"
                                              "camera_test(top_user_tests SOURCES tests/user_test.cpp DEPS base_ground top_user top_service_ids)\n"})
        status, out, err = self.run_check("--brought", "top_user_tests")
        self.assertEqual(status, 0, err)
        self.assertIn("check_layers: top_user_tests links 3 of the project's libraries\n"
                      "  top_user                           3  base_ground top_service top_user\n"
                      "  base_ground                        0  -\n"
                      "  top_service_ids                    0  -\n", out)
        status, out, err = self.run_check("--brought", "no_such_tests")
        self.assertEqual(status, 1)
        self.assertIn("no_such_tests is no test program of the checkout", err)

    def test_each_way_to_fail_exits_one_and_names_its_path(self):
        cases = [
            # (what, the change to the clean tree, the tables' changes, what the failure says)
            ("an include of a library the includer does not depend on",
             {"base/ground/ground.cpp": '#include "top/service/service.h"\nint ground() { return 1; }\n'}, {},
             ["base/ground/ground.cpp:1: base_ground includes top/service/service.h of top_service, "
              "a library it does not depend on"]),
            ("an include through a header-only helper counts as its includer's",
             {"base/bytes/bytes.h": '#pragma once\n#include "top/user/user.h"\n', "top/user/user.h": "#pragma once\n"}, {},
             ["base/bytes/bytes.h:2: base_ground includes top/user/user.h of top_user"]),
            ("a header of a library reaches one it does not depend on",
             {"top/service/service.h": '#pragma once\n#include "top/user/user.h"\n', "top/user/user.h": "#pragma once\n"}, {},
             ["top/service/service.h:2: top_service includes top/user/user.h of top_user"]),
            ("a header target's header needs what the target does not name",
             {"top/service/service_ids.h": '#pragma once\n#include "base/ground/ground.h"\n'}, {},
             ["top/service/service_ids.h:2: top_service_ids includes base/ground/ground.h of base_ground"]),
            ("a loop between libraries of two top folders",
             {"base/ground/CMakeLists.txt": "camera_library(base_ground SOURCES ground.cpp DEPS top_user)\n"},
             {"GROUND": []},
             ["a loop of 3 libraries spans base/, top/: base_ground -> top_user -> top_service -> base_ground"]),
            ("a ground library in a loop",
             {"base/ground/CMakeLists.txt": "camera_library(base_ground SOURCES ground.cpp DEPS top_service)\n"}, {},
             ["base_ground (the media runtime's ground) depends on top_service above it: "
              "base_ground -> top_service -> base_ground"]),
            ("a loop of two libraries inside one top folder",
             {"top/service/CMakeLists.txt": "camera_library(top_service SOURCES service.cpp DEPS base_ground top_service_ids top_user)\n"
                                            "camera_headers(top_service_ids HEADERS service_ids.h)\n"}, {},
             ["a loop of 2 libraries in top/: top_service top_user; "
              "one way round: top_service -> top_user -> top_service"]),
            ("a loop closed by a header target's dependency",
             {"top/service/CMakeLists.txt": "camera_library(top_service SOURCES service.cpp DEPS base_ground top_service_ids)\n"
                                            "camera_headers(top_service_ids HEADERS service_ids.h DEPS top_service)\n"}, {},
             ["a loop of 2 libraries in top/: top_service top_service_ids; "
              "one way round: top_service -> top_service_ids -> top_service"]),
            ("a known include that no longer occurs",
             {}, {"KNOWN_INCLUDES": {("top_user", "base/ground/ground.h"): "a reason"}},
             ["top_user no longer includes base/ground/ground.h past its links: remove it from KNOWN_INCLUDES"]),
            ("a ground library that is gone",
             {}, {"GROUND": ["base_ground", "base_gone"]},
             ["base_gone is no library of the checkout any more"]),
        ]
        for what, change, tables, expected in cases:
            with self.subTest(what):
                for name, value in tables.items():
                    setattr(check_layers, name, value)
                self.tree(CLEAN)
                self.tree(change)
                status, out, err = self.run_check()
                self.assertEqual(status, 1, err)
                for text in expected:
                    self.assertIn(text, err)
                # The same tree without the change passes again.
                check_layers.GROUND = ["base_ground"]
                check_layers.KNOWN_INCLUDES = {}
                for path in change:
                    if path not in CLEAN:
                        os.remove(os.path.join(self.root, path))
                self.tree(CLEAN)
                self.assertEqual(self.run_check()[0], 0)

    def test_a_known_include_passes(self):
        self.tree(CLEAN)
        self.tree({"base/ground/ground.cpp": '#include "top/service/service.h"\nint ground() { return 1; }\n'})
        check_layers.KNOWN_INCLUDES = {("base_ground", "top/service/service.h"): "a reason"}
        status, out, err = self.run_check()
        self.assertEqual((status, err), (0, ""))

    def test_modules_that_call_each_other_made_one_library_by_their_folder_pass_and_show_as_their_folders(self):
        # The service and its user call each other: top/ makes them one library from the
        # two folders' sources, and what stays in their folders (the cases) uses it.
        self.tree(CLEAN)
        self.tree({
            "top/CMakeLists.txt": "camera_subdirs()\n"
                                  "camera_library(top_core SOURCES service/service.cpp user/user.cpp DEPS base_ground top_service_ids)\n",
            "top/service/CMakeLists.txt": "camera_headers(top_service_ids HEADERS service_ids.h)\n",
            "top/user/CMakeLists.txt": "camera_test(top_user_tests SOURCES tests/user_test.cpp DEPS top_core)\n",
            "top/service/service.cpp": '#include "top/service/service.h"\n#include "top/user/user.h"\nint service() { return 3; }\n',
            "top/user/user.h": "#pragma once\nint user();\n",
            "top/ui/CMakeLists.txt": "camera_library(top_ui SOURCES ui.cpp DEPS top_core)\n",
            "top/ui/ui.cpp": '#include "top/user/user.h"\nint ui() { return user(); }\n',
        })
        status, out, err = self.run_check("--floors", "top", "--libraries")
        self.assertEqual((status, err), (0, ""))
        self.assertRegex(out, r"\n  top/service/ +floor 1 +calls -\n")
        self.assertRegex(out, r"\n  top/ui/ +floor 3 +calls top/\{service,user\}/\n")
        self.assertRegex(out, r"\n  top/\{service,user\}/ +floor 2 +calls base/ top/service/ \(headers\)\n")
        self.assertRegex(out, r"\n +2 top_core +top/ +base_ground top_service_ids\n")

    def test_the_documents_floors_tables_are_the_graphs_and_are_renewed_on_request(self):
        self.tree(CLEAN)
        shown = f"{check_layers.TABLE_BEGIN}\n| folder | floor | may call |\n|---|---|---|\n{check_layers.TABLE_END}\n"
        self.tree({"docs/layout.md": f"# Layout\n\n{shown}\nAfter.\n", "top/README.md": f"# top\n\n{shown}"})
        status, out, err = self.run_check("--tables")
        self.assertEqual(status, 1)
        self.assertIn("docs/layout.md: its floors' table is not the graph's", err)
        self.assertIn("top/README.md: its floors' table is not the graph's", err)
        self.assertEqual(self.run_check("--write-tables")[0], 0)
        self.assertEqual(self.run_check("--tables"), (0, self.run_check()[1], ""))
        with open(os.path.join(self.root, "top/README.md"), encoding="utf-8") as f:
            self.assertIn("| `top/service/` | 2 | `base/` |\n| `top/user/` | 3 | `top/service/` |\n", f.read())
        with open(os.path.join(self.root, "docs/layout.md"), encoding="utf-8") as f:
            text = f.read()
        self.assertIn("| `base/` | 1 | - |\n| `top/` | 2-3 | `base/` |\n", text)
        self.assertTrue(text.endswith(f"{check_layers.TABLE_END}\n\nAfter.\n"))
        # A folder whose README has no table says so.
        self.tree({"base/README.md": "# base\n"})
        status, out, err = self.run_check("--tables")
        self.assertEqual(status, 1)
        self.assertIn("base/README.md: no floors' table", err)


class TheCheckout(unittest.TestCase):
    def test_the_checkout_keeps_its_floors_and_its_documents_show_them(self):
        out, err = io.StringIO(), io.StringIO()
        with contextlib.redirect_stdout(out):
            status = check_layers.main(["--tables"], out=out, err=err)
        self.assertEqual(status, 0, err.getvalue() + "(scripts/check_layers.py --write-tables renews the tables)")


if __name__ == "__main__":
    unittest.main()
