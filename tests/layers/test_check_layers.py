"""The layer check finds each kind of break, names its file and line, and lets the allowed
includes and links through. Each case is a small source tree of its own."""

import contextlib
import io
import sys
import tempfile
import unittest
from pathlib import Path
from unittest import mock

sys.path.insert(0, str(Path(__file__).resolve().parent))
import check_layers  # noqa: E402

LAYERS = ("core", "protocols", "search", "ui", "app")


def make_tree(root, files):
    for layer in LAYERS:
        (root / layer).mkdir(parents=True, exist_ok=True)
    for rel, text in files.items():
        path = root / rel
        path.parent.mkdir(parents=True, exist_ok=True)
        path.write_text(text, encoding="utf-8")


def findings(files):
    with tempfile.TemporaryDirectory() as tmp:
        root = Path(tmp).resolve()
        make_tree(root, files)
        return check_layers.check_includes(root) + check_layers.check_links(root)


# (what, file, its text, the "path:line" of the finding, or None when it is allowed)
INCLUDE_CASES = [
    ("core reaches protocols", "core/A.cpp", '#include "core/A.h"\n#include "protocols/R.h"\n', "core/A.cpp:2"),
    ("core reaches search by a relative path", "core/A.cpp", '#include "../search/S.h"\n', "core/A.cpp:1"),
    ("core reaches ui by angle brackets", "core/A.h", "#include <ui/W.h>\n", "core/A.h:1"),
    ("core reaches app", "core/A.cpp", '#include "app/Commands.h"\n', "core/A.cpp:1"),
    ("protocols reaches search", "protocols/R.cpp", '#include "search/S.h"\n', "protocols/R.cpp:1"),
    ("protocols uses core and its own folder", "protocols/R.cpp",
     '#include "R.h"\n#include "core/A.h"\n', None),
    ("search reaches ui", "search/S.cpp", '#include "ui/W.h"\n', "search/S.cpp:1"),
    ("search reaches app", "search/S.cpp", '#include "app/Commands.h"\n', "search/S.cpp:1"),
    ("search uses protocols and core", "search/S.cpp", '#include "protocols/R.h"\n#include "core/A.h"\n', None),
    ("ui reaches an engine", "ui/W.cpp", '#include "search/S.h"\n#include "protocols/R.h"\n', "ui/W.cpp:2"),
    ("ui reaches app", "ui/W.cpp", '#include "app/Commands.h"\n', "ui/W.cpp:1"),
    ("ui uses search and core", "ui/W.cpp", '#include "search/S.h"\n#include "core/A.h"\n', None),
    ("app reaches an engine", "app/Commands.cpp", '#include "protocols/R.h"\n', "app/Commands.cpp:1"),
    ("app beyond main reaches the window", "app/Commands.cpp", '#include "ui/W.h"\n', "app/Commands.cpp:1"),
    ("main starts the window", "app/main.cpp", '#include "ui/W.h"\n#include <QApplication>\n', None),
    ("a layer reaches test support", "search/S.cpp", '#include "tests/support/Access.h"\n', "search/S.cpp:1"),
    ("tests may use any layer", "tests/unit/t.cpp", '#include "protocols/R.h"\n#include "ui/W.h"\n', None),
    # Qt Widgets, in each spelling.
    ("core includes QWidget", "core/A.cpp", "#include <QWidget>\n", "core/A.cpp:1"),
    ("search includes a module path", "search/S.cpp", "#include <QtWidgets/QLabel>\n", "search/S.cpp:1"),
    ("search includes the whole module", "search/S.cpp", "#include <QtWidgets>\n", "search/S.cpp:1"),
    ("protocols includes a lower-case header", "protocols/R.cpp", "#include <qmessagebox.h>\n", "protocols/R.cpp:1"),
    ("the command line includes QApplication", "app/Commands.cpp", "#include <QApplication>\n",
     "app/Commands.cpp:1"),
    ("core includes a compiled form", "core/A.cpp", '#include "ui_Form.h"\n', "core/A.cpp:1"),
    ("a unit test includes a widget", "tests/unit/t.cpp", "#include <QLabel>\n", "tests/unit/t.cpp:1"),
    ("the session probe includes a widget", "tests/e2e/session_probe.cpp", "#include <QSpinBox>\n",
     "tests/e2e/session_probe.cpp:1"),
    ("a benchmark includes a widget", "bench/b.cpp", "#include <QHeaderView>\n", "bench/b.cpp:1"),
    ("window tests use widgets", "tests/ui/t.cpp", "#include <QLabel>\n#include <QtWidgets/QSpinBox>\n", None),
    ("the window probe uses widgets", "tests/e2e/window_probe.cpp", "#include <QApplication>\n", None),
    ("the window uses widgets", "ui/W.cpp", '#include <QWidget>\n#include "ui_W.h"\n', None),
    ("Core and Gui classes are no widgets", "core/A.cpp",
     "#include <QCoreApplication>\n#include <QAbstractTableModel>\n#include <QStringList>\n", None),
    # Comments hide includes but keep the line count.
    ("an include in a block comment", "core/A.cpp",
     '/* old:\n#include "protocols/R.h"\n*/\n#include "search/S.h"\n', "core/A.cpp:4"),
]

LINK_CASES = [
    ("search links the window", "search/CMakeLists.txt",
     "add_library(camfinder_search STATIC S.cpp)\n\ntarget_link_libraries(camfinder_search PUBLIC camfinder_ui)\n",
     "search/CMakeLists.txt:3"),
    ("core links Qt Widgets", "core/CMakeLists.txt",
     "add_library(camfinder_core STATIC A.cpp)\ntarget_link_libraries(camfinder_core PUBLIC Qt6::Core\n"
     "    Qt6::Widgets)\n", "core/CMakeLists.txt:2"),
    ("the output library links the window", "app/CMakeLists.txt",
     "add_library(camfinder_output STATIC O.cpp)\ntarget_link_libraries(camfinder_output PUBLIC camfinder_ui)\n",
     "app/CMakeLists.txt:2"),
    ("the program links the window", "app/CMakeLists.txt",
     "qt_add_executable(camfinder main.cpp)\ntarget_link_libraries(camfinder PRIVATE camfinder_ui camfinder_output)\n"
     "add_library(camfinder_output STATIC O.cpp)\ntarget_link_libraries(camfinder_output PUBLIC camfinder_search)\n",
     None),
    ("a comment names a link", "search/CMakeLists.txt",
     "add_library(camfinder_search STATIC S.cpp)\n# target_link_libraries(camfinder_search camfinder_ui)\n", None),
]

UI_TARGET = "add_library(camfinder_ui STATIC W.cpp)\ntarget_link_libraries(camfinder_ui PUBLIC camfinder_search Qt6::Widgets)\n"
SEARCH_TARGET = "add_library(camfinder_search STATIC S.cpp)\n"


class LayerCheck(unittest.TestCase):
    def check_case(self, rel, text, expected, extra=None):
        files = {rel: text, **(extra or {})}
        found = findings(files)
        if expected is None:
            self.assertEqual(found, [])
        else:
            self.assertEqual(len(found), 1, found)
            self.assertTrue(found[0].startswith(expected + ":"), found)

    def test_includes(self):
        for what, rel, text, expected in INCLUDE_CASES:
            with self.subTest(what):
                self.check_case(rel, text, expected)

    def test_links(self):
        # The window's own target links Qt Widgets and search, which is allowed throughout.
        for what, rel, text, expected in LINK_CASES:
            with self.subTest(what):
                extra = {"ui/CMakeLists.txt": UI_TARGET}
                if rel != "search/CMakeLists.txt":
                    extra["search/CMakeLists.txt"] = SEARCH_TARGET
                self.check_case(rel, text, expected, extra)

    def test_build_trees_are_not_read(self):
        found = findings({
            "build-x/CMakeCache.txt": "",
            "build-x/core/A.cpp": '#include "protocols/R.h"\n#include <QWidget>\n',
        })
        self.assertEqual(found, [])

    def run_main(self, root):
        out, err = io.StringIO(), io.StringIO()
        with mock.patch.object(sys, "argv", ["check_layers.py", "--root", str(root)]), \
                contextlib.redirect_stdout(out), contextlib.redirect_stderr(err):
            code = check_layers.main()
        return code, out.getvalue() + err.getvalue()

    def test_exit_status_and_report(self):
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp).resolve()
            make_tree(root, {"core/A.cpp": '#include "core/A.h"\n'})
            self.assertEqual(self.run_main(root), (0, ""))
            make_tree(root, {"search/S.cpp": "\n#include <QLabel>\n"})
            code, report = self.run_main(root)
            self.assertEqual(code, 1)
            self.assertIn("search/S.cpp:2: includes the Qt Widgets header QLabel", report)

    def test_a_missing_layer_folder_fails(self):
        # Rules over a folder that was renamed would pass while checking nothing.
        with tempfile.TemporaryDirectory() as tmp:
            root = Path(tmp).resolve()
            make_tree(root, {})
            (root / "protocols").rmdir()
            code, report = self.run_main(root)
            self.assertEqual(code, 1)
            self.assertIn("protocols", report)


if __name__ == "__main__":
    unittest.main()
