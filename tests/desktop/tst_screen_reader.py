#!/usr/bin/python3
"""The real game, played by keys with the Orca screen reader running, heard
both through AT-SPI directly and in what Orca says.

Through AT-SPI: each hint and verdict is announced within half a second of
the key, the focus is never reported on a greyed cover, and it lands next to
the pick on the side the hint points to, on "Prova Ancora" after a find, and back on the pick after that.
From Orca: every one of those words and focus moves is spoken, in order, and
no cover is ever spoken as greyed. Orca runs with its speech output off (its
log still records every utterance), so the test needs no sound server.

    tst_screen_reader.py GAME_BINARY
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import Session  # noqa: E402


def start_orca(session):
    log = os.path.join(session.root, "orca.log")
    errors = os.path.join(session.root, "orca.err")
    orca = session.spawn(["orca", "--debug-file", log, "--disable", "speech", "--disable", "braille",
                          "--disable", "main-window", "--disable", "splash-window"],
                         stdout=subprocess.DEVNULL, stderr=open(errors, "w"))
    return orca, log, errors


def wait_for_orca(orca, log, errors, timeout=60):
    # Orca finishes starting once a window has been activated.
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if os.path.exists(log) and "ORCA: ATSPI registry initialized" in open(log, errors="replace").read():
            return
        if orca.poll() is not None:
            break
        time.sleep(0.2)
    seen = open(log, errors="replace").read()[-3000:] if os.path.exists(log) else "(no log)"
    raise RuntimeError(f"Orca did not start: {open(errors).read()[-2000:]}\n{seen}")


def orca_said(log):
    """Everything Orca spoke, in order."""
    text = open(log, errors="replace").read()
    return re.findall(r"SPEECH OUTPUT: '(.*)' ?\{'established", text)


def check_orca(said, expected):
    # Orca ends a sentence with a full stop unless it already ends in one of
    # its own marks ("BRAVO!!", "DI PIU'"): compare without it.
    said = [u.strip().rstrip(".") for u in said]
    faults = []
    position = 0
    for utterance in expected:
        try:
            position = said.index(utterance.rstrip("."), position) + 1
        except ValueError:
            faults.append(f"Orca never said {utterance!r} (after {said[max(0, position - 3):position]})")
    greyed = [u for u in said if "grayed" in u or "dimmed" in u or "unavailable" in u]
    if greyed:
        faults.append(f"Orca spoke of greyed objects: {greyed}")
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} GAME_BINARY")
    with Session(accessibility=True) as session:
        orca, log, errors = start_orca(session)
        game = session.start_game([sys.argv[1]])
        import player as playing  # after the session: pyatspi connects on import

        player = playing.Player(session)
        wait_for_orca(orca, log, errors)
        player.pump(2.0)
        expected = []
        try:
            faults = playing.play_hunts(player, expected_speech=expected)
            # Closed as by the title bar's button, once the screen reader has
            # answered for every key.
            player.pump(1.0)
            session.close_window(player.window)
            code = game.wait(30)
        finally:
            player.close()
        if code != 0:
            faults.append(f"the game ended with {code}, not 0, after its window was closed")
        player.pump(1.0)
        said = orca_said(log)
        print("Orca said:", " | ".join(said))
        faults += check_orca(said, expected)
        orca.terminate()
    for fault in faults:
        print("FAULT:", fault)
    if faults:
        print(f"{len(faults)} fault(s)")
        sys.exit(1)
    print("Orca and AT-SPI heard every hint and verdict, and the focus went where it should")


if __name__ == "__main__":
    main()
