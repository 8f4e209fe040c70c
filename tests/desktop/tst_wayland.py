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
from harness import script  # noqa: E402
from harness.session import Session  # noqa: E402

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
    binary, = script.arguments("GAME_BINARY")
    with Session(accessibility=True, screen=f"{SCREEN[0]}x{SCREEN[1]}x24") as session:
        weston, weston_log = start_weston(session)
        from harness import player as playing  # after the session: pyatspi connects on import

        try:
            player = playing.Player(session, binary, wayland=SOCKET)
        except RuntimeError:
            print(open(weston_log, errors="replace").read()[-3000:])
            raise
        game = player.game
        try:
            said, fault = player.pick_heard("5")
            if fault:
                script.fault(fault)
            else:
                print(f"5 -> {said.name!r} ({said.description})")
            # Ctrl+Q once the pick has shown, as a child would close it.
            player.pump(3.0)
            session.key("ctrl+q")
            code = game.wait(CLOSE_WITHIN)
        finally:
            player.close()
        if code != 0:
            script.fault(f"after Ctrl+Q the game {'still ran' if code is None else f'ended with {code}'}, "
                         f"not with 0; it said:\n{game.stderr_tail()}")
        if weston.poll() is not None:
            script.fault(f"Weston ended with {weston.returncode} while the game ran")
    script.finish("The game ran on Wayland, was heard through AT-SPI, and closed with 0")


if __name__ == "__main__":
    main()
