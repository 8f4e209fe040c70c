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
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.session import Session  # noqa: E402

CLOSE_WITHIN = 30  # s from the close to the game's exit

# How each game is closed: its name, and what the child does.
CLOSES = (
    ("Ctrl+Q", lambda player: player.session.key("ctrl+q")),
    ("the window's close button", lambda player: player.game.close_window()),
)


def play_once(session, binary, close_name, close, playing):
    """One game: a pick by key, heard, then the close."""
    try:
        player = playing.Player(session, binary)
    except RuntimeError as error:
        script.fault(str(error))
        return
    try:
        said, fault = player.pick_heard("5")
        if fault:
            script.fault(fault)
        else:
            print(f"5 -> {said.name!r} ({said.description})")
        # Closed once the pick has shown, as a child would.
        player.pump(3.0)
        close(player)
        code = player.game.wait(CLOSE_WITHIN)
    finally:
        player.close()
    if code != 0:
        script.fault(f"closed by {close_name}, the game "
                     f"{'still ran after ' + str(CLOSE_WITHIN) + ' s' if code is None else f'ended with {code}'}, "
                     f"not with 0; it said:\n{player.game.stderr_tail()}")
    else:
        print(f"closed by {close_name}: the game ended with 0")


def main():
    binary, = script.arguments("GAME_BINARY")
    with Session(accessibility=True) as session:
        from harness import player as playing  # after the session: pyatspi connects on import
        for close_name, close in CLOSES:
            play_once(session, binary, close_name, close, playing)
    script.finish("Each game was heard through AT-SPI and ended with 0 when closed")


if __name__ == "__main__":
    main()
