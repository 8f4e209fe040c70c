#!/usr/bin/python3
"""The check at the end of ./scripts/test (user_folders.py) finds a file a
test left in the user's folders, state among them, whatever XDG_* says,
and tells a place of a program the tests run from one of the desktop's own.
Each case snapshots a small made-up home, writes one file, and compares."""

import os
import subprocess
import sys
import tempfile

CHECK = os.path.join(os.path.dirname(os.path.abspath(__file__)), "user_folders.py")

# (name, XDG variables relative to the home, file written, CI, fault expected)
CASES = [
    ("WirePlumber's state in ~/.local/state", {}, ".local/state/wireplumber/default-nodes", False, True),
    ("state where XDG_STATE_HOME says", {"XDG_STATE_HOME": "elsewhere/state"},
     "elsewhere/state/wireplumber/restore-stream", False, True),
    ("PipeWire's settings in ~/.config", {}, ".config/pipewire/pipewire.conf", False, True),
    ("PulseAudio's cookie in ~/.config", {}, ".config/pulse/cookie", False, True),
    ("PipeWire's folder in the runtime folder", {"XDG_RUNTIME_DIR": "run"}, "run/pipewire/x", False, True),
    ("a browser's state on a desktop: listed, not the tests'", {}, ".local/state/browser/session", False, False),
    ("the same on CI, where nothing else runs", {}, ".local/state/browser/session", True, True),
    ("a file outside the folders", {}, "Documents/letter.txt", True, False),
]


def run(home, variables, ci, *arguments):
    env = {k: v for k, v in os.environ.items() if not k.startswith("XDG_") and k != "CI"}
    env["HOME"] = home
    env.update({k: os.path.join(home, v) for k, v in variables.items()})
    if ci:
        env["CI"] = "true"
    return subprocess.run([sys.executable, CHECK, *arguments], env=env, capture_output=True, text=True)


def main():
    faults = 0
    for name, variables, written, ci, fault in CASES:
        with tempfile.TemporaryDirectory(prefix="vilp-user-folders-") as home:
            for folder in (".config", ".cache", ".local/share", ".local/state", *variables.values()):
                os.makedirs(os.path.join(home, folder), exist_ok=True)
            noted = os.path.join(home, "noted.json")
            run(home, variables, ci, "snapshot", noted).check_returncode()
            path = os.path.join(home, written)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write("written by a test\n")
            done = run(home, variables, ci, "compare", noted)
            found = done.returncode == 1 and "FAULT" in done.stdout
            if found != fault or done.returncode not in (0, 1):
                faults += 1
                print(f"FAULT: {name}: {'no fault' if not found else 'a fault'} found, exit {done.returncode}:\n"
                      f"{done.stdout}{done.stderr}")
            else:
                print(f"ok: {name}")
    sys.exit(1 if faults else 0)


if __name__ == "__main__":
    main()
