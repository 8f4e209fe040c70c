#!/usr/bin/python3
"""The rooms of the code keep their walls, as seen from the #include lines.

- Every folder that holds code is a room of ROOMS, or left out by OUTSIDE:
  a source file anywhere else, a new subfolder too, is a fault until its
  room is written down here with its wall.
- No circle: taking a header and its source as one unit, no unit depends,
  directly or through others, on a unit that depends on it.
- Each room includes only the Qt modules and the rooms its row allows. A Qt
  header's module is the folder of Qt's headers that holds it.

    check_includes.py [--qt-headers DIR] SOURCE_ROOT

DIR is where Qt's module folders (QtCore, QtGui, ...) are; CTest gives it.
"""

import glob
import os
import re
import sys

# A room: its folder, the Qt modules it may include (None for any), single
# Qt headers it may include besides, and the rooms it may include from,
# besides its own (None for any).
ROOMS = {
    "rules": {"qt": set(), "rooms": set()},
    "voice": {"qt": {"QtCore"}, "rooms": {"rules"}},
    # The names of keys (--switch-keys) are Qt Gui's, in QKeySequence; it is
    # linked privately, for that alone.
    "options": {"qt": {"QtCore"}, "also": {"QKeySequence"}, "rooms": set()},
    "pictures": {"qt": {"QtCore", "QtGui"}, "rooms": set()},
    "desktop_services": {"qt": {"QtCore", "QtDBus"}, "rooms": set()},
    # Joysticks and gamepads through SDL.
    "joysticks": {"qt": {"QtCore"}, "rooms": set()},
    # The adult's setup window: widgets and what the game is told, nothing
    # of the board, which the game's binary alone links beside it.
    "setup": {"qt": {"QtCore", "QtGui", "QtWidgets"}, "rooms": {"options", "joysticks"}},
    "board": {"qt": None, "rooms": None},
    "board/switches": {"qt": None, "rooms": None},
}
# Folders with code that is no part of the game's rooms: the tests and the
# benchmark, which may include anything. Build folders, whatever their name
# (the package builds in obj-<triplet>), hold a CMakeCache.txt and are left
# out too, as are hidden folders.
OUTSIDE = ("tests", "bench")
SOURCE = (".h", ".cpp")
LOCAL = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)


def qt_modules(headers):
    """Each Qt header's name, with and without its module's folder, to its module."""
    module_of = {}
    for module in sorted(os.listdir(headers)):
        folder = os.path.join(headers, module)
        if module.startswith("Qt") and os.path.isdir(folder):
            for name in os.listdir(folder):
                module_of.setdefault(name, module)
                module_of[f"{module}/{name}"] = module
    return module_of


def sources(root):
    """Every source file under root but the left-out folders, by its folder."""
    found = []
    for folder, subfolders, files in os.walk(root):
        relative = os.path.relpath(folder, root)
        relative = "" if relative == "." else relative
        subfolders[:] = sorted(s for s in subfolders if not s.startswith(".")
                               and os.path.normpath(os.path.join(relative, s)) not in OUTSIDE
                               and not os.path.exists(os.path.join(folder, s, "CMakeCache.txt")))
        for name in sorted(files):
            if name.endswith(SOURCE):
                found.append((relative.replace(os.sep, "/"), name))
    return found


def units(root):
    """Every unit: its room, and the local and system headers it includes; and
    the files in no room."""
    found, homeless = {}, []
    for room, name in sources(root):
        if room not in ROOMS:
            homeless.append(f"{room}/{name}" if room else name)
            continue
        with open(os.path.join(root, room, name), encoding="utf-8") as f:
            text = f.read()
        stem = os.path.splitext(name)[0]
        unit = found.setdefault(stem, {"room": room, "local": set(), "system": set()})
        unit["local"] |= {os.path.splitext(os.path.basename(h))[0] for h in LOCAL.findall(text)}
        unit["system"] |= set(SYSTEM.findall(text))
    for unit in found.values():
        unit["local"] = {u for u in unit["local"] if u in found}
    return found, homeless


def circles(found):
    """The strongly connected groups of more than one unit (Tarjan)."""
    index, low, stack, on_stack, groups = {}, {}, [], set(), []

    def visit(u):
        index[u] = low[u] = len(index)
        stack.append(u)
        on_stack.add(u)
        for v in sorted(found[u]["local"] - {u}):
            if v not in index:
                visit(v)
                low[u] = min(low[u], low[v])
            elif v in on_stack:
                low[u] = min(low[u], index[v])
        if low[u] == index[u]:
            group = []
            while True:
                v = stack.pop()
                on_stack.discard(v)
                group.append(v)
                if v == u:
                    break
            if len(group) > 1:
                groups.append(sorted(group))

    for u in sorted(found):
        if u not in index:
            visit(u)
    return groups


def wall_faults(name, unit, found, module_of):
    """What one unit includes that its room's wall keeps out."""
    room = unit["room"]
    wall = ROOMS[room]
    faults = []
    if wall["qt"] is not None:
        also = wall.get("also", set())
        qt = {h: module_of[h] for h in unit["system"] if h in module_of and h not in also}
        # A Q header Qt does not have is still Qt's, as far as the rules go.
        qt.update({h: "Qt" for h in unit["system"] if h.startswith("Q") and h not in module_of and h not in also})
        barred = sorted(f"{h} ({m})" for h, m in qt.items() if m not in wall["qt"])
        if barred:
            allowed = ", ".join(sorted(wall["qt"])) or "no Qt"
            faults.append(f"{room}/{name} includes beyond {allowed}: {barred}")
    if wall["rooms"] is not None:
        others = sorted({found[u]["room"] for u in unit["local"]} - {room} - wall["rooms"])
        if others:
            faults.append(f"{room}/{name} includes from {others}")
    return faults


def default_qt_headers():
    found = sorted(glob.glob("/usr/include/*/qt6")) + sorted(glob.glob("/usr/include/qt6"))
    return found[0] if found else None


def main(argv):
    qt_headers = None
    if len(argv) > 2 and argv[1] == "--qt-headers":
        qt_headers = argv[2]
        argv = argv[:1] + argv[3:]
    root = argv[1] if len(argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    qt_headers = qt_headers or default_qt_headers()
    if not qt_headers or not os.path.isdir(os.path.join(qt_headers, "QtCore")):
        print(f"FAULT: no Qt headers at {qt_headers}: give --qt-headers DIR")
        return 1
    module_of = qt_modules(qt_headers)
    found, homeless = units(root)
    faults = [f"{path} is in a folder with no room: add its folder to ROOMS in {os.path.basename(__file__)}"
              for path in homeless]
    faults += [f"a circle of includes: {' -> '.join(group)}" for group in circles(found)]
    for name, unit in sorted(found.items()):
        faults += wall_faults(name, unit, found, module_of)
    for fault in faults:
        print("FAULT:", fault)
    if faults:
        return 1
    print(f"{len(found)} units in {', '.join(ROOMS)}: no circle, and each room keeps its walls")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
