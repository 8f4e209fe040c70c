#!/usr/bin/python3
"""The include check fails on each fault it is there for, and passes once
the fault is put right, so no wall can go blind unnoticed.

Each row puts one file into a small tree that keeps every wall, in a folder
of its own: the check must fail and name the fault; then the file is put
right (its text changed, or moved where it belongs) and the check must pass.

    tst_check_includes.py --qt-headers DIR
"""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "check_includes.py")

# A tree with a unit in every room, keeping every wall.
TREE = {
    "rules/hunt.h": "#pragma once\n#include <vector>\n",
    "voice/voice.h": "#pragma once\n#include <QObject>\n#include \"hunt.h\"\n",
    "options/command_line.h": "#pragma once\n#include <QStringList>\n#include <QKeySequence>\n",
    "pictures/gif_picture.h": "#pragma once\n#include <QImage>\n",
    "desktop_services/motion_preference.h": "#pragma once\n#include <QDBusConnection>\n",
    "setup/setup_window.h": "#pragma once\n#include <QWidget>\n#include \"command_line.h\"\n",
    "board/board_window.h": "#pragma once\n#include <QWidget>\n#include \"command_line.h\"\n"
                            "#include \"gif_picture.h\"\n#include \"switch_scan.h\"\n",
    "board/switches/switch_scan.h": "#pragma once\n#include <QObject>\n#include \"motion_preference.h\"\n",
    "tests/tst_board.cpp": "#include <QWidget>\n#include \"board_window.h\"\n",
    "obj-x86_64-linux-gnu/CMakeCache.txt": "",
    "obj-x86_64-linux-gnu/board/moc_board_window.cpp": "#include <QtWidgets/QWidget>\n",
}

# name, file, its faulty text, what the fault says, and the file put right:
# its text, or (path, text) where it is moved to.
ROWS = [
    ("a widget header in options/", "options/command_line.cpp",
     "#include \"command_line.h\"\n#include <QWidget>\n", "QWidget (QtWidgets)",
     "#include \"command_line.h\"\n#include <QCommandLineParser>\n"),
    ("a Gui header in options/ other than the key names", "options/switch_settings.h",
     "#pragma once\n#include <QColor>\n", "QColor (QtGui)",
     "#pragma once\n#include <qnamespace.h>\n"),
    ("a widget header in pictures/", "pictures/picture_scaling.cpp",
     "#include <QLabel>\n", "QLabel (QtWidgets)",
     "#include <QPainter>\n"),
    ("a board header in desktop_services/", "desktop_services/screen_reader_watch.cpp",
     "#include \"board_window.h\"\n", "includes from ['board']",
     "#include \"motion_preference.h\"\n"),
    ("a widget header by its module's path in desktop_services/", "desktop_services/screen_reader_watch.h",
     "#pragma once\n#include <QtWidgets/QApplication>\n", "QtWidgets/QApplication (QtWidgets)",
     "#pragma once\n#include <QtDBus/QDBusMessage>\n"),
    ("a circle through a subfolder of the board", "board/switches/switch_scan.h",
     "#pragma once\n#include <QObject>\n#include \"board_window.h\"\n", "a circle of includes",
     "#pragma once\n#include <QObject>\n#include \"motion_preference.h\"\n"),
    ("Qt in rules/", "rules/spoken_words.h",
     "#pragma once\n#include <qstring.h>\n", "qstring.h (QtCore)",
     "#pragma once\n#include <string>\n"),
    ("the voice including the options", "voice/speech_voice.cpp",
     "#include \"command_line.h\"\n", "includes from ['options']",
     "#include \"voice.h\"\n"),
    ("a file in a subfolder with no room", "board/widgets/cover_button.cpp",
     "#include <QPushButton>\n", "board/widgets/cover_button.cpp is in a folder with no room",
     ("board/cover_button.cpp", "#include <QPushButton>\n")),
    ("a file in a top folder with no room", "editor/level_editor.cpp",
     "#include <QDialog>\n", "editor/level_editor.cpp is in a folder with no room",
     ("board/level_editor.cpp", "#include <QDialog>\n")),
    ("the setup window including the board", "setup/setup_window.cpp",
     "#include \"board_window.h\"\n", "includes from ['board']",
     "#include \"setup_window.h\"\n"),
]


def write(root, path, text):
    os.makedirs(os.path.dirname(os.path.join(root, path)), exist_ok=True)
    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
        f.write(text)


def check(qt_headers, root):
    run = subprocess.run([sys.executable, CHECK, "--qt-headers", qt_headers, root],
                         capture_output=True, text=True, check=False)
    return run.returncode, run.stdout + run.stderr


def main():
    if len(sys.argv) != 3 or sys.argv[1] != "--qt-headers":
        sys.exit(__doc__)
    qt_headers = sys.argv[2]
    failures = []
    with tempfile.TemporaryDirectory() as top:
        clean = os.path.join(top, "clean")
        for path, text in TREE.items():
            write(clean, path, text)
        code, output = check(qt_headers, clean)
        if code != 0:
            sys.exit(f"the tree that keeps every wall fails the check:\n{output}")
        for number, (name, path, faulty, fault, right) in enumerate(ROWS):
            root = os.path.join(top, f"row{number}")
            for tree_path, text in TREE.items():
                write(root, tree_path, text)
            write(root, path, faulty)
            code, output = check(qt_headers, root)
            if code == 0 or fault not in output:
                failures.append(f"{name}: the check did not fail with '{fault}':\n{output}")
                continue
            if isinstance(right, tuple):
                os.remove(os.path.join(root, path))
                write(root, *right)
            else:
                write(root, path, right)
            code, output = check(qt_headers, root)
            if code != 0:
                failures.append(f"{name}: put right, the check still fails:\n{output}")
                continue
            print(f"ok: {name}: fails with '{fault}', passes put right")
    for failure in failures:
        print("FAIL:", failure)
    sys.exit(1 if failures else 0)


if __name__ == "__main__":
    main()
