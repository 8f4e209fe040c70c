#!/usr/bin/python3
"""The game's voice gives way to a screen reader, and only to a screen
reader, as the desktop's accessibility bus says it: the real game, the real
accessibility bus (at-spi-bus-launcher) and a stand-in for speech-dispatcher
that answers at once and records every connection and every text.

Each row sets the bus's two flags as a desktop does, IsEnabled (some
assistive technology is in use: an on-screen keyboard, a magnifier, a screen
reader) and ScreenReaderEnabled (a screen reader is switched on), or has a
stand-in screen reader own Orca's name on the session bus, as Orca 51 does
while it runs; starts the game, checks whether it connected to the speech
service once its window was drawn, then picks a cover at once and another
after the state may have changed mid-game, and checks which picks were said
and what the game wrote of its voice on standard error.
With a screen reader on, the game must not even connect; without one it
must speak, whatever else the accessibility bus is on for. (The bus itself
switches IsEnabled on whenever ScreenReaderEnabled is switched on. The bus
of at-spi2-core 2.62, Debian 14's, has no ScreenReaderEnabled: there the
rows that set it tell of the screen reader by its name instead.)

    tst_voice_gives_way.py GAME_BINARY
"""

import os
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.game import Game  # noqa: E402
from harness.orca import ORCA_NAME  # noqa: E402
from harness.session import Session  # noqa: E402
from harness.voice import StandIn  # noqa: E402

FIRST_PICK = 0.3  # s after the window is drawn: a child who presses at once
CONNECTS_WITHIN = 1.5  # s after the window is drawn, the voice has connected
SAID_WITHIN = 1.5  # s from the key to the words reaching the speech service
FLAGS_SETTLE = 0.5  # s for the game to hear of a change of the flags

# name, how the screen reader is told of ("flag": ScreenReaderEnabled;
# "name": its name on the session bus), (IsEnabled, screen reader) at start,
# the same changed before the second pick (or None), connected before any
# pick, (first, second) said
ROWS = (
    ("nothing on", "flag", (False, False), None, True, (True, True)),
    ("accessibility on, no screen reader", "flag", (True, False), None, True, (True, True)),
    ("screen reader on", "flag", (True, True), None, False, (False, False)),
    ("screen reader switched on mid-game", "flag", (True, False), (True, True), True, (True, False)),
    ("screen reader switched off mid-game", "flag", (True, True), (True, False), False, (False, True)),
    ("accessibility switched on mid-game", "flag", (False, False), (True, False), True, (True, True)),
    ("screen reader off, accessibility left on", "flag", (True, True), (True, False), False, (False, True)),
    ("Orca runs", "name", (True, True), None, False, (False, False)),
    ("Orca starts mid-game", "name", (True, False), (True, True), True, (True, False)),
    ("Orca ends mid-game", "name", (True, True), (True, False), False, (False, True)),
)


class ScreenReader:
    """Switches the session's screen reader on and off as the desktop tells
    of it: by the accessibility bus's flag, where the bus has one, or by a
    stand-in owning Orca's name on the session bus."""

    def __init__(self, session):
        self.session = session
        self.has_flag = session.set_accessibility("ScreenReaderEnabled", False)
        self._name = None
        if not self.has_flag:
            print("this accessibility bus has no ScreenReaderEnabled: "
                  "a screen reader is known by its name alone")

    def set(self, how, flags):
        enabled, on = flags
        self.session.set_accessibility("IsEnabled", enabled)
        by_name = how == "name" or not self.has_flag
        if self.has_flag:
            self.session.set_accessibility("ScreenReaderEnabled", on and not by_name)
        if on and by_name and self._name is None:
            self._name = self.session.spawn(
                [sys.executable, os.path.join(os.path.dirname(os.path.abspath(__file__)), "bus_name.py"),
                 ORCA_NAME], stdin=subprocess.PIPE, stdout=subprocess.PIPE, text=True)
            if self._name.stdout.readline().strip() != "owned":
                raise RuntimeError(f"the stand-in screen reader could not own {ORCA_NAME}")
        elif not (on and by_name) and self._name is not None:
            self._name.stdin.close()
            self._name.wait(10)
            self._name = None


def pick_and_listen(game, speech, n, wait_before):
    """Picks cover n after `wait_before` seconds, once it can be picked;
    returns whether its words reached the speech service."""
    time.sleep(wait_before)
    known = len(speech.spoken)
    pressed, shown = game.pick(n)
    if shown is None:
        script.fault(f"cover {n} did not open")
    while time.monotonic() < pressed + SAID_WITHIN and len(speech.spoken) == known:
        time.sleep(0.02)
    return len(speech.spoken) > known


def play_row(reader, binary, row):
    name, how, start, change, connects, said = row
    session = reader.session
    reader.set(how, start)
    speech = StandIn(session, "prompt")
    game = Game(session, binary, extra_env={"SPEECHD_ADDRESS": speech.address})
    try:
        first_said = pick_and_listen(game, speech, 5, FIRST_PICK)
        if change:
            reader.set(how, change)
        heard = (first_said, pick_and_listen(game, speech, 1, FLAGS_SETTLE))
    finally:
        code = game.quit()
        speech.close()
    print(f"{name}: {speech.connections} connection(s), said {speech.spoken}")
    if heard != said:
        script.fault(f"{name}: the two picks said {heard}, expected {said}")
    if not connects and not said[1] and speech.connections:
        script.fault(f"{name}: the game connected to the speech service with a screen reader on")
    if code != 0:
        script.fault(f"{name}: the game ended with {code}")
    # What the game tells of its voice on standard error: one line each
    # time it begins to keep quiet for a screen reader, and one each time it
    # may speak again, nothing else.
    told = [("quiet" if "keeps quiet" in line and "screen reader" in line else
             "again" if "speaks again" in line else line)
            for line in game.errors() if "voice" in line]
    expected = ["quiet"] if start[1] else []
    if change and change[1] != start[1]:
        expected.append("quiet" if change[1] else "again")
    if told != expected:
        script.fault(f"{name}: the game told {told} of its voice on standard error, expected {expected}")


def connects_at_start(reader, binary, row):
    """Whether the voice connects once the window is drawn, before any pick."""
    name, how, start, _, connects, _ = row
    session = reader.session
    reader.set(how, start)
    speech = StandIn(session, "prompt")
    game = Game(session, binary, extra_env={"SPEECHD_ADDRESS": speech.address})
    try:
        while time.monotonic() < game.drawn + CONNECTS_WITHIN and not speech.connections:
            time.sleep(0.02)
        # A connection that comes at all comes within the first frame's
        # moment; a little longer shows none is on its way.
        time.sleep(0.3)
    finally:
        code = game.quit()
        speech.close()
    if bool(speech.connections) != connects:
        script.fault(f"{name}: {speech.connections} connection(s) once the window was drawn, "
                     f"expected {'one' if connects else 'none'}")
    if code != 0:
        script.fault(f"{name}: the game ended with {code}")


def main():
    binary, = script.arguments("GAME_BINARY")
    with Session(accessibility=True) as session:
        reader = ScreenReader(session)
        seen = set()
        for row in ROWS:
            if row[1:3] not in seen:
                seen.add(row[1:3])
                connects_at_start(reader, binary, row)
            play_row(reader, binary, row)
    script.finish("the voice spoke whenever no screen reader was on, and with one on it never "
                  "even connected")


if __name__ == "__main__":
    main()
