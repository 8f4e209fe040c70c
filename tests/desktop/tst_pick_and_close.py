#!/usr/bin/python3
"""A game as a child plays one: on a private desktop (X server, session bus,
accessibility bus), one pick by its number key, its hint or verdict heard
through AT-SPI, then the game closed, which must end it with 0. It is closed
once by Ctrl+Q and once by its window's close button, a game each.

Any game binary will do; the package's own tests run it against the
installed program:

    tst_pick_and_close.py /usr/games/trova-la-vilp
"""

import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import Session  # noqa: E402

CLOSE_WITHIN = 30  # s from the close to the game's exit

# How each game is closed: its name, and what the child does.
CLOSES = (
    ("Ctrl+Q", lambda player: player.session.key("ctrl+q")),
    ("the window's close button", lambda player: player.session.close_window(player.window)),
)


def play_once(session, binary, close_name, close, playing):
    """One game: a pick by key, heard, then the close; returns its faults."""
    faults = []
    errors = os.path.join(session.root, "game.err")
    with open(errors, "w") as stderr:
        game = session.start_game([binary], stderr=stderr)
    try:
        player = playing.Player(session)
    except RuntimeError as error:
        game.kill()
        game.wait()
        return [f"{error}; the game said:\n{open(errors, errors='replace').read()[-3000:]}"]
    code = None
    try:
        said, fault = player.pick_heard("5")
        if fault:
            faults.append(fault)
        else:
            print(f"5 -> {said.name!r} ({said.description})")
        # Closed once the pick has shown, as a child would.
        player.pump(3.0)
        close(player)
        try:
            code = game.wait(CLOSE_WITHIN)
        except subprocess.TimeoutExpired:
            game.kill()
            game.wait()
    finally:
        player.close()
    if code != 0:
        said = open(errors, errors="replace").read()[-3000:]
        faults.append(f"closed by {close_name}, the game "
                      f"{'still ran after ' + str(CLOSE_WITHIN) + ' s' if code is None else f'ended with {code}'}, "
                      f"not with 0; it said:\n{said}")
    else:
        print(f"closed by {close_name}: the game ended with 0")
    return faults


def main():
    if len(sys.argv) != 2:
        sys.exit(f"usage: {sys.argv[0]} GAME_BINARY")
    binary = sys.argv[1]
    faults = []
    with Session(accessibility=True) as session:
        import player as playing  # after the session: pyatspi connects on import
        for close_name, close in CLOSES:
            faults += play_once(session, binary, close_name, close, playing)
    for fault in faults:
        print("FAULT:", fault)
    if faults:
        sys.exit(1)
    print("Each game was heard through AT-SPI and ended with 0 when closed")


if __name__ == "__main__":
    main()
