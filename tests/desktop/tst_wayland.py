#!/usr/bin/python3
"""The real game as a Wayland client, on Qt's wayland platform, under a
private Weston: it opens, takes the keyboard, is heard through AT-SPI as it
plays one pick, and ends with 0 when its window is closed by Ctrl+Q.

Weston draws into a window of the session's private X server (its X11
backend), which gives it a keyboard the test can type on: its headless
backend has no input device, and nothing outside a Wayland client can ask it
to close one. The game is no X client: it is started without DISPLAY.

    tst_wayland.py GAME_BINARY
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import Session  # noqa: E402

SCREEN = (1280, 1024)
SOCKET = "vilp-wayland"
CLOSE_WITHIN = 30  # s from Ctrl+Q to the game's exit


def start_weston(session):
    """Weston on the whole of the session's X screen, so the keyboard, which
    follows the pointer while no window manager runs, always reaches it."""
    log = os.path.join(session.root, "weston.log")
    weston = session.spawn(["weston", "--backend=x11-backend.so", f"--socket={SOCKET}", "--no-config",
                            "--idle-time=0", f"--width={SCREEN[0]}", f"--height={SCREEN[1]}"],
                           stdout=open(log, "w"), stderr=subprocess.STDOUT)
    socket = os.path.join(session.env["XDG_RUNTIME_DIR"], SOCKET)
    deadline = time.monotonic() + 30
    while not os.path.exists(socket):
        if weston.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError(f"Weston did not start:\n{open(log, errors='replace').read()[-3000:]}")
        time.sleep(0.05)
    session.run(["xdotool", "mousemove", str(SCREEN[0] // 2), str(SCREEN[1] // 2)])
    return weston, log


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} GAME_BINARY")
    faults = []
    with Session(accessibility=True, screen=f"{SCREEN[0]}x{SCREEN[1]}x24") as session:
        weston, weston_log = start_weston(session)
        errors = os.path.join(session.root, "game.err")
        import player as playing  # after the session: pyatspi connects on import

        def launch():
            return session.spawn([sys.argv[1]], unset=("DISPLAY",),
                                 extra_env={"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": SOCKET},
                                 stderr=open(errors, "w"))

        try:
            player = playing.Player(session, window_name=None, launch=launch)
            game = player.launched
        except RuntimeError:
            print(open(errors, errors="replace").read()[-3000:])
            print(open(weston_log, errors="replace").read()[-3000:])
            raise
        try:
            said, fault = player.pick_heard("5")
            if fault:
                faults.append(fault)
            else:
                print(f"5 -> {said.name!r} ({said.description})")
            # Ctrl+Q once the pick has shown, as a child would close it.
            player.pump(3.0)
            session.key("ctrl+q")
            try:
                code = game.wait(CLOSE_WITHIN)
            except subprocess.TimeoutExpired:
                code = None
        finally:
            player.close()
        if code != 0:
            faults.append(f"after Ctrl+Q the game {'still ran' if code is None else f'ended with {code}'}, "
                          f"not with 0; it said:\n{open(errors, errors='replace').read()[-3000:]}")
        if weston.poll() is not None:
            faults.append(f"Weston ended with {weston.returncode} while the game ran")
    for fault in faults:
        print("FAULT:", fault)
    if faults:
        sys.exit(1)
    print("The game ran on Wayland, was heard through AT-SPI, and closed with 0")


if __name__ == "__main__":
    main()
