#!/usr/bin/python3
"""The user's own folders, before and after the tests: the tests must leave
them as they were. Each test keeps its settings, caches, data and runtime
files in private folders of its own; this tells when one did not, or when a
service started outside the tests (the user's own dconf, say) wrote there
for one.

    user_folders.py snapshot FILE    notes the folders as they are
    user_folders.py compare FILE     names every file changed since, and
                                     exits with 1 if the tests changed one

The folders are the user's settings, cache, data and state (XDG_CONFIG_HOME,
XDG_CACHE_HOME, XDG_DATA_HOME, XDG_STATE_HOME, or their places in HOME:
WirePlumber keeps the default sink and each stream's volume in the state
folder, ~/.local/state) and their runtime folder (XDG_RUNTIME_DIR), as the
environment names them: a file is noted by its kind, size and time of change.

On CI nothing else runs, and every change is the tests'. On a contributor's
desktop the desktop's own programs write there meanwhile (a browser's cache,
a file indexer, the session's sockets), so there a change counts as the
tests' where it is in a place of a program the tests run, or of the game
itself; the others are listed, and left to the reader.
"""

import json
import os
import stat
import sys

# The first part of a path, below one of the folders, where a program the
# tests run keeps its files: the game, Qt, the desktop services the tests
# start (dconf, the accessibility bus, the settings portal, PulseAudio or
# PipeWire and WirePlumber, speech-dispatcher, Orca), the X server, the window
# managers and the checks of the package.
TESTS_PROGRAMS = {
    "trova-la-vilp", "io.github.trovalavilp.TrovaLaVilp", "QtProject", "QtProject.conf", "Trolltech.conf",
    "qtshadercache", "fontconfig", "mesa_shader_cache", "dconf", "at-spi", "at-spi2", "bus", "dbus-1",
    "xdg-desktop-portal", "xdg-desktop-portal-gtk", "gtk-3.0", "doc", "pulse", "pipewire", "wireplumber",
    "speech-dispatcher", "orca", "openbox", "weston.ini", "lintian", "reprotest", "autopkgtest", "debootstrap",
    "valgrind", "recently-used.xbel",
}


def folders():
    home = os.path.expanduser("~")
    found = [os.environ.get("XDG_CONFIG_HOME") or os.path.join(home, ".config"),
             os.environ.get("XDG_CACHE_HOME") or os.path.join(home, ".cache"),
             os.environ.get("XDG_DATA_HOME") or os.path.join(home, ".local", "share"),
             os.environ.get("XDG_STATE_HOME") or os.path.join(home, ".local", "state")]
    if os.environ.get("XDG_RUNTIME_DIR"):
        found.append(os.environ["XDG_RUNTIME_DIR"])
    return found


def note(folder, files):
    """Every entry below folder, without following links: kind, size, time."""
    def add(path):
        try:
            info = os.lstat(path)
        except OSError:
            return None
        kind = ("dir" if stat.S_ISDIR(info.st_mode) else "link" if stat.S_ISLNK(info.st_mode)
                else "file" if stat.S_ISREG(info.st_mode) else "other")
        files[path] = [kind, info.st_size if kind == "file" else 0, info.st_mtime_ns if kind != "dir" else 0]
        return kind

    if add(folder) != "dir":
        return
    for top, dirs, names in os.walk(folder, onerror=lambda error: None):
        for name in dirs + names:
            add(os.path.join(top, name))


def snapshot(path):
    files = {}
    for folder in folders():
        note(folder, files)
    with open(path, "w") as f:
        json.dump({"folders": folders(), "files": files}, f)
    print(f"noted {len(files)} entries in {', '.join(folders())}")


def tests_place(path, noted_folders):
    for folder in noted_folders:
        if path == folder or path.startswith(folder + os.sep):
            first = os.path.relpath(path, folder).split(os.sep)[0]
            return first in TESTS_PROGRAMS or first.startswith("qtshadercache")
    return False


def compare(path):
    with open(path) as f:
        before = json.load(f)
    now = {}
    for folder in before["folders"]:
        note(folder, now)
    changes = []
    for name in sorted(set(before["files"]) | set(now)):
        was, is_ = before["files"].get(name), now.get(name)
        if was == is_:
            continue
        what = "new" if was is None else "removed" if is_ is None else "changed"
        changes.append((name, what))
    strict = os.environ.get("CI") == "true"
    tests = [(n, w) for n, w in changes if strict or tests_place(n, before["folders"])]
    others = [(n, w) for n, w in changes if (n, w) not in tests]
    for name, what in others:
        print(f"  {what} meanwhile, in no place of a program the tests run: {name}")
    for name, what in tests:
        print(f"FAULT: the tests left the user's folders changed: {what}: {name}")
    if tests:
        sys.exit(1)
    print(f"the user's folders are as they were: {', '.join(before['folders'])}")


def main():
    if len(sys.argv) != 3 or sys.argv[1] not in ("snapshot", "compare"):
        sys.exit(f"usage: {sys.argv[0]} snapshot|compare FILE")
    (snapshot if sys.argv[1] == "snapshot" else compare)(sys.argv[2])


if __name__ == "__main__":
    main()
