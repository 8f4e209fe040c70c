#!/usr/bin/python3
"""The real game, played by keys with the Orca screen reader running, heard
both through AT-SPI directly and in what Orca says.

Through AT-SPI: each hint and verdict is announced within half a second of
the key, the focus is never reported on a greyed cover, and it lands next to
the pick on the side the hint points to, on "Prova Ancora" after a find, and
back on the pick after that. From Orca: every one of those words and focus
moves is spoken, in order, and no cover is ever spoken as greyed.

The desktop is one whose screen reader is switched on (the accessibility
bus says so, where it has the flag; Orca 51 says so itself, by its name on
the session bus), so the game's own voice keeps quiet and starts nothing:
pointed at a stand-in speech service, it must never connect to it. Orca
runs with its speech on but finds no speech service: it is pointed at a
socket where nothing listens, and cannot start speech-dispatcher, whatever
the game might start. Its debug log then records every utterance, and the
test needs no sound server. With its speech switched off, a newer Orca
drops notifications before its log sees them; a real speech service would
make Orca's pace the synthesiser's, seconds behind on a busy machine.

    tst_screen_reader.py GAME_BINARY
"""

import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.orca import Orca, check_orca, start_orca, users_orca, wait_for_orca  # noqa: E402
from harness.session import Session  # noqa: E402
from harness.voice import StandIn  # noqa: E402

ORCA_CATCHES_UP = 15  # s Orca may take after the last key to have said everything


def play(binary):
    """One game heard through AT-SPI and Orca."""
    with Session(screen_reader=True) as session:
        # As on a blind child's desktop, Orca runs before the game starts;
        # the listener too, so it hears the game's first focus.
        orca = start_orca(session)
        from harness import player as playing  # after the session: pyatspi connects on import

        # The game's own voice must give way to Orca: pointed at a speech
        # service that answers, it must not even connect to it.
        speech = StandIn(session, "prompt")
        player = playing.Player(session, binary, extra_env={"SPEECHD_ADDRESS": speech.address})
        game = player.game
        expected = []
        try:
            # Each key once Orca has said what came before it: pressed sooner,
            # Orca, lagging on a busy machine, would describe the focus
            # from before the key as it stands after it (a cover greyed).
            playing.play_hunts(
                player, expected_speech=expected,
                before_key=lambda: orca.wait_until_idle(ORCA_CATCHES_UP, idle=0.3, pump=player.pump))
            # On a busy machine Orca can lag seconds behind the game, and the
            # registry behind the listener: idle twice over, Orca has had
            # the last event and said it.
            player.pump(1.0)
            caught_up = sum(orca.wait_until_idle(ORCA_CATCHES_UP) for _ in range(2))
            print(f"Orca caught up {caught_up:.1f} s after the last key's events")
            orca.push_log_out(session)
            # Counted while Orca runs: once it ends, the voice may start.
            connected = speech.connections
            orca.end()
            # Closed as by the title bar's button.
            code = game.quit()
        finally:
            player.close()
            orca.end()
        if code != 0:
            script.fault(f"the game ended with {code}, not 0, after its window was closed")
        if connected:
            script.fault(f"the game's voice did not give way to Orca: it connected and asked for {speech.spoken}")
        speech.close()
        said = orca.said()
        print("Orca said:", " | ".join(said))
        check_orca(said, expected)
        if game.errors():
            print("the game wrote:", game.stderr_tail())


def beside_another_orca(binary):
    """The game played with the user's own Orca running in their own
    session: the user's Orca as it runs, or, where none does, one started in
    another private session. That one runs in a PID namespace of its own, so
    that it starts even where another suite's Orca runs meanwhile, which a
    plain Orca would take for itself already running; the test's Orca, in a
    namespace of its own, sees neither. The test's Orca must start at once,
    its game pass, and the other Orca must run on as the same process,
    having heard nothing of the test's game."""
    pid = users_orca()
    if pid is not None:
        print(f"this user's own Orca runs as process {pid}")
        play(binary)
        if users_orca() != pid:
            script.fault(f"the user's own Orca, process {pid}, did not outlive the test")
        return
    with Session(screen_reader=True) as session:
        other = Orca(session)
        try:
            wait_for_orca(other)
            print(f"another Orca of this user runs in another session as process {other.pid}")
            play(binary)
            if other.process.poll() is not None or users_orca(session) != other.pid:
                script.fault(f"the other Orca, process {other.pid}, did not outlive the test")
        finally:
            other.end()
        heard = [u for u in other.said() if "Numero" in u or "Prova Ancora" in u or "Vilp" in u]
        if heard:
            script.fault(f"the other Orca heard the test's game: {heard}")


def main():
    binary, beside = script.arguments("GAME_BINARY", options=("--beside-another-orca",))
    if beside:
        beside_another_orca(binary)
    else:
        play(binary)
    script.finish("Orca and AT-SPI heard every hint and verdict, and the focus went where it should")


if __name__ == "__main__":
    main()
