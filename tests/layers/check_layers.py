#!/usr/bin/env python3
"""Checks the layer rules of the design on the sources and on the CMake link graph.

Layers, lowest first: core, protocols, search, ui, app. Each may include and link only the
layers that its row of ALLOWED names; app/main.cpp (and the program target it is built into)
may also reach ui/, since it starts the window. Qt Widgets belongs to the window: only ui/,
app/main.cpp and the window's tests include its headers, and only ui/ targets link it. No layer
reaches into tests/.

Prints one line per break, "path:line: what", and exits 1; exits 0 when every rule holds.
"""

import argparse
import os
import re
import sys
from pathlib import Path

ALLOWED = {
    "core": {"core"},
    "protocols": {"protocols", "core"},
    "search": {"search", "protocols", "core"},
    "ui": {"ui", "search", "core"},
    "app": {"app", "search", "core"},
}
LAYERS = set(ALLOWED)

# main() opens the window, so it alone in app/ may include ui/; the same holds for the program
# target main.cpp is built into.
EXTRA_FILE_ALLOWED = {"app/main.cpp": {"ui"}}
EXTRA_TARGET_ALLOWED = {"camfinder": {"ui"}}

# Who may include Qt Widgets headers: a folder (ending in /) or a file.
WIDGETS_ALLOWED = ("ui/", "app/main.cpp", "tests/ui/", "tests/e2e/window_probe.cpp")

# Every class header of the QtWidgets module (Qt 6). A Widgets class included here by its
# lower-case header (<qlabel.h>) is caught too, as is anything under <QtWidgets/...>.
WIDGETS_CLASSES = frozenset("""
QAbstractButton QAbstractGraphicsShapeItem QAbstractItemDelegate QAbstractItemView
QAbstractScrollArea QAbstractSlider QAbstractSpinBox QAccessibleWidget QApplication QBoxLayout
QButtonGroup QCalendarWidget QCheckBox QColorDialog QColormap QColumnView QComboBox
QCommandLinkButton QCommonStyle QCompleter QDataWidgetMapper QDateEdit QDateTimeEdit QDial
QDialog QDialogButtonBox QDockWidget QDoubleSpinBox QErrorMessage QFileDialog QFileIconProvider
QFocusFrame QFontComboBox QFontDialog QFormLayout QFrame QGesture QGestureEvent
QGestureRecognizer QGraphicsAnchor QGraphicsAnchorLayout QGraphicsBlurEffect
QGraphicsColorizeEffect QGraphicsDropShadowEffect QGraphicsEffect QGraphicsEllipseItem
QGraphicsGridLayout QGraphicsItem QGraphicsItemAnimation QGraphicsItemGroup QGraphicsLayout
QGraphicsLayoutItem QGraphicsLineItem QGraphicsLinearLayout QGraphicsObject
QGraphicsOpacityEffect QGraphicsPathItem QGraphicsPixmapItem QGraphicsPolygonItem
QGraphicsProxyWidget QGraphicsRectItem QGraphicsRotation QGraphicsScale QGraphicsScene
QGraphicsSceneContextMenuEvent QGraphicsSceneDragDropEvent QGraphicsSceneEvent
QGraphicsSceneHelpEvent QGraphicsSceneHoverEvent QGraphicsSceneMouseEvent
QGraphicsSceneMoveEvent QGraphicsSceneResizeEvent QGraphicsSceneWheelEvent
QGraphicsSimpleTextItem QGraphicsTextItem QGraphicsTransform QGraphicsView QGraphicsWidget
QGridLayout QGroupBox QHBoxLayout QHeaderView QInputDialog QItemDelegate QItemEditorCreator
QItemEditorCreatorBase QItemEditorFactory QKeySequenceEdit QLCDNumber QLabel QLayout
QLayoutItem QLineEdit QListView QListWidget QListWidgetItem QMainWindow QMdiArea
QMdiSubWindow QMenu QMenuBar QMessageBox QPanGesture QPinchGesture QPlainTextDocumentLayout
QPlainTextEdit QProgressBar QProgressDialog QProxyStyle QPushButton QRadioButton QRubberBand
QScrollArea QScrollBar QScroller QScrollerProperties QSizeGrip QSizePolicy QSlider
QSpacerItem QSpinBox QSplashScreen QSplitter QSplitterHandle QStackedLayout QStackedWidget
QStandardItemEditorCreator QStatusBar QStyle QStyleFactory QStyleHintReturn
QStyleHintReturnMask QStyleHintReturnVariant QStyleOption QStyleOptionButton
QStyleOptionComboBox QStyleOptionComplex QStyleOptionDockWidget QStyleOptionFocusRect
QStyleOptionFrame QStyleOptionGraphicsItem QStyleOptionGroupBox QStyleOptionHeader
QStyleOptionHeaderV2 QStyleOptionMenuItem QStyleOptionProgressBar QStyleOptionRubberBand
QStyleOptionSizeGrip QStyleOptionSlider QStyleOptionSpinBox QStyleOptionTab
QStyleOptionTabBarBase QStyleOptionTabWidgetFrame QStyleOptionTitleBar QStyleOptionToolBar
QStyleOptionToolBox QStyleOptionToolButton QStyleOptionViewItem QStylePainter QStylePlugin
QStyledItemDelegate QSwipeGesture QSystemTrayIcon QTabBar QTabWidget QTableView QTableWidget
QTableWidgetItem QTableWidgetSelectionRange QTapAndHoldGesture QTapGesture QTextBrowser
QTextEdit QTileRules QTimeEdit QToolBar QToolBox QToolButton QToolTip QTreeView QTreeWidget
QTreeWidgetItem QTreeWidgetItemIterator QUndoView QVBoxLayout QWhatsThis QWidget
QWidgetAction QWidgetData QWidgetItem QWidgetItemV2 QWizard QWizardPage
""".split())
WIDGETS_LOWER_HEADERS = frozenset(name.lower() + ".h" for name in WIDGETS_CLASSES)

SOURCE_SUFFIXES = {".h", ".hh", ".hpp", ".c", ".cc", ".cpp", ".cxx", ".mm"}
INCLUDE = re.compile(r'^[ \t]*#[ \t]*include[ \t]*([<"])([^>"]+)[>"]', re.MULTILINE)
BLOCK_COMMENT = re.compile(r"/\*.*?\*/", re.DOTALL)
LINK = re.compile(r"\btarget_link_libraries\s*\(([^)]*)\)", re.DOTALL)
TARGET = re.compile(r"\b(?:add_library|add_executable|qt_add_executable|qt_add_library)\s*\(\s*([\w.+-]+)")
LINK_KEYWORDS = {"PUBLIC", "PRIVATE", "INTERFACE", "LINK_PUBLIC", "LINK_PRIVATE", "LINK_INTERFACE_LIBRARIES"}
WIDGETS_TARGETS = {"Qt6::Widgets", "Qt::Widgets", "Qt5::Widgets"}


def top(rel):
    return rel.split("/", 1)[0]


def line_of(text, offset):
    return text.count("\n", 0, offset) + 1


def is_widgets_header(name, bracket):
    base = name.rsplit("/", 1)[-1]
    if name == "QtWidgets" or name.startswith("QtWidgets/"):
        return True
    # The forms compiled from Designer files (ui_MainWindow.h) are widgets code.
    if bracket == '"' and base.startswith("ui_") and base.endswith(".h"):
        return True
    if bracket == "<" and "/" not in name:
        return base in WIDGETS_CLASSES or base in WIDGETS_LOWER_HEADERS or base.startswith("qtwidgets")
    return False


def may_include_widgets(rel):
    return any(rel == allowed or (allowed.endswith("/") and rel.startswith(allowed)) for allowed in WIDGETS_ALLOWED)


def included_path(root, source_dir, name, bracket):
    """The included file relative to root when it is (or would be) one of ours, else None."""
    candidates = ([] if bracket == "<" else [source_dir / name]) + [root / name]

    def relative(path):
        try:
            return Path(os.path.normpath(path)).relative_to(root).as_posix()
        except ValueError:
            return None  # outside the tree

    for candidate in candidates:
        if candidate.is_file():
            return relative(candidate)
    # Not there (generated, or a typo): a path into one of our folders still counts as that
    # folder, read from the top of the tree first, as "core/X.h" is meant.
    for candidate in reversed(candidates):
        rel = relative(candidate)
        if rel and "/" in rel and top(rel) in LAYERS | {"tests"}:
            return rel
    return None


def source_files(root):
    for dirpath, dirnames, filenames in os.walk(root):
        # Hidden folders and build trees (wherever they are) hold no sources of ours.
        dirnames[:] = sorted(
            d for d in dirnames
            if not d.startswith(".") and not (Path(dirpath) / d / "CMakeCache.txt").exists())
        for filename in sorted(filenames):
            path = Path(dirpath) / filename
            if path.suffix in SOURCE_SUFFIXES:
                yield path


def check_includes(root):
    problems = []
    for path in source_files(root):
        rel = path.relative_to(root).as_posix()
        layer = top(rel)
        text = path.read_text(encoding="utf-8", errors="replace")
        # Comments keep their line breaks, so line numbers stay right.
        text = BLOCK_COMMENT.sub(lambda m: "\n" * m.group().count("\n"), text)
        for match in INCLUDE.finditer(text):
            bracket, name = match.group(1), match.group(2).strip()
            where = f"{rel}:{line_of(text, match.start())}"
            if is_widgets_header(name, bracket) and not may_include_widgets(rel):
                problems.append(f"{where}: includes the Qt Widgets header {name}; only the window "
                                f"(ui/, app/main.cpp) uses Qt Widgets")
                continue
            if layer not in LAYERS:
                continue
            target = included_path(root, path.parent, name, bracket)
            if target is None:
                continue
            target_layer = top(target)
            if target_layer == "tests":
                problems.append(f"{where}: {layer}/ includes {target}; no layer depends on the tests")
            elif target_layer in LAYERS:
                allowed = ALLOWED[layer] | EXTRA_FILE_ALLOWED.get(rel, set())
                if target_layer not in allowed:
                    problems.append(f"{where}: {layer}/ includes {target}; {layer}/ may include "
                                    f"{', '.join(sorted(allowed))} only")
    return problems


def cmake_text(path):
    # Comments out, line breaks kept.
    return re.sub(r"#[^\n]*", "", path.read_text(encoding="utf-8"))


def check_links(root):
    """Each layer's targets link only the layers it may include; only ui/ links Qt Widgets."""
    files = {layer: root / layer / "CMakeLists.txt" for layer in sorted(LAYERS)}
    files = {layer: path for layer, path in files.items() if path.is_file()}
    layer_of_target = {}
    for layer, path in files.items():
        for match in TARGET.finditer(cmake_text(path)):
            layer_of_target[match.group(1)] = layer
    problems = []
    for layer, path in files.items():
        text = cmake_text(path)
        rel = path.relative_to(root).as_posix()
        for match in LINK.finditer(text):
            words = [w for w in match.group(1).split() if w not in LINK_KEYWORDS and "$<" not in w]
            if not words:
                continue
            target, linked = words[0], words[1:]
            where = f"{rel}:{line_of(text, match.start())}"
            allowed = ALLOWED[layer] | EXTRA_TARGET_ALLOWED.get(target, set())
            for item in linked:
                if item in WIDGETS_TARGETS and layer != "ui":
                    problems.append(f"{where}: {target} links {item}; only ui/ links Qt Widgets")
                elif item in layer_of_target and layer_of_target[item] not in allowed:
                    problems.append(f"{where}: {target} ({layer}/) links {item} ({layer_of_target[item]}/); "
                                    f"{layer}/ may link {', '.join(sorted(allowed))} only")
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--root", type=Path, default=Path(__file__).resolve().parents[2],
                        help="the source tree (default: this script's)")
    args = parser.parse_args()
    root = args.root.resolve()
    missing = [layer for layer in sorted(LAYERS) if not (root / layer).is_dir()]
    if missing:
        # A renamed or moved layer would leave its rules checking nothing.
        print(f"{root}: no folder {', '.join(missing)}; the rules here name them", file=sys.stderr)
        return 1
    problems = check_includes(root) + check_links(root)
    for problem in problems:
        print(problem)
    return 1 if problems else 0


if __name__ == "__main__":
    sys.exit(main())
