#!/usr/bin/python3
"""The rooms of the code keep their walls, as seen from the #include lines.

- No circle: taking a header and its source as one unit, no unit of board/,
  voice/ or rules/ depends, directly or through others, on a unit that
  depends on it.
- rules/ includes nothing from Qt, and nothing of the board or the voice.
- voice/ includes no widget, window or GUI header, and nothing of the board.

    check_includes.py SOURCE_ROOT
"""

import os
import re
import sys

ROOMS = ("rules", "voice", "board")
LOCAL = re.compile(r'^\s*#\s*include\s+"([^"]+)"', re.M)
SYSTEM = re.compile(r'^\s*#\s*include\s+<([^>]+)>', re.M)
# Headers of Qt's GUI and widget modules, by the classes they name.
GUI = re.compile(r"^Q(Widget|Window|Label|Frame|Abstract\w*|PushButton|Application|GuiApplication"
                 r"|Painter|Pixmap|Image|Font|Palette|Accessible\w*|Key\w*|Mouse\w*|Screen|Icon|Style\w*)\b")


def units(root):
    """Every unit: its room, and the local and system headers it includes."""
    found = {}
    for room in ROOMS:
        folder = os.path.join(root, room)
        for name in sorted(os.listdir(folder)):
            stem, ext = os.path.splitext(name)
            if ext not in (".h", ".cpp"):
                continue
            with open(os.path.join(folder, name), encoding="utf-8") as f:
                text = f.read()
            unit = found.setdefault(stem, {"room": room, "local": set(), "system": set()})
            unit["local"] |= {os.path.splitext(os.path.basename(h))[0] for h in LOCAL.findall(text)}
            unit["system"] |= set(SYSTEM.findall(text))
    for unit in found.values():
        unit["local"] = {u for u in unit["local"] if u in found}
    return found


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


def main():
    root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(__file__), "..", "..")
    found = units(root)
    faults = [f"a circle of includes: {' -> '.join(group)}" for group in circles(found)]
    for name, unit in sorted(found.items()):
        others = {found[u]["room"] for u in unit["local"]} - {unit["room"]}
        if unit["room"] == "rules":
            if any(h.startswith("Q") for h in unit["system"]):
                faults.append(f"rules/{name} includes Qt: {sorted(h for h in unit['system'] if h.startswith('Q'))}")
            if others:
                faults.append(f"rules/{name} includes from {sorted(others)}")
        if unit["room"] == "voice":
            gui = sorted(h for h in unit["system"] if GUI.match(h))
            if gui:
                faults.append(f"voice/{name} includes GUI headers: {gui}")
            if "board" in others:
                faults.append(f"voice/{name} includes from board/")
    for fault in faults:
        print("FAULT:", fault)
    if faults:
        sys.exit(1)
    print(f"{len(found)} units in {', '.join(ROOMS)}: no circle, and each room keeps its walls")


if __name__ == "__main__":
    main()
