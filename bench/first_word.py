#!/usr/bin/python3
"""How long a child waits for the first word of a pick: the delay from a
number key to the first sound on the null sink of a private sound server
(PulseAudio, or PipeWire where the machine plays through it).

    first_word.py GAME_BINARY [TRIES]

Each try is a fresh private session (tests/desktop/harness/session.py), so
speech-dispatcher is not running yet: the key is pressed 0.3 s after the
window is drawn, from cold. Once the voice is up, another key is timed the
same way. For comparison, spd-say is timed from cold in a session of its
own. Prints lines of name=value.
"""

import os
import statistics
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "tests", "desktop"))
from harness.game import Game  # noqa: E402
from harness.session import Session  # noqa: E402
from harness.voice import SpeechLog, Sound  # noqa: E402

FIRST_PICK = 0.3  # s after the window is drawn
WARM_AFTER = 3.0  # s after the first pick
SILENT = 50       # RMS of 16-bit samples
HEARD_WITHIN = 5.0


def first_word(session, sound, key):
    pressed = time.monotonic()
    session.key(key)
    time.sleep(HEARD_WITHIN)
    first = sound.first_sound(pressed, pressed + HEARD_WITHIN, SILENT)
    return None if first is None else first - pressed


def one_try(binary):
    with Session(accessibility=False, speech=True) as session:
        sound = Sound(session)
        speech = SpeechLog(session)
        game = Game(session, binary)
        game.close_screen()
        time.sleep(FIRST_PICK)
        cold = first_word(session, sound, "5")
        said = speech.said()
        time.sleep(max(0.0, WARM_AFTER - HEARD_WITHIN))
        if said and "!" in said[-1]:
            # A find: "Prova Ancora" has the focus and brings the covers back.
            session.key("Return")
            time.sleep(0.5)
        warm = first_word(session, sound, "1")
        session.key("ctrl+q")
        return cold, warm


def floor_try():
    """The same words from speech-dispatcher's own command-line client, from
    cold: what starting speech-dispatcher costs by itself."""
    with Session(accessibility=False, speech=True) as session:
        sound = Sound(session)
        SpeechLog(session)
        started = time.monotonic()
        session.spawn(["spd-say", "-l", "it", "cinque... dopo"]).wait(30)
        time.sleep(max(0.0, started + HEARD_WITHIN - time.monotonic()))
        first = sound.first_sound(started, started + HEARD_WITHIN, SILENT)
        return None if first is None else first - started


def main():
    binary = sys.argv[1]
    tries = int(sys.argv[2]) if len(sys.argv) > 2 else 5
    cold, warm, floor = [], [], []
    for _ in range(tries):
        c, w = one_try(binary)
        cold.append(c)
        warm.append(w)
        floor.append(floor_try())
    for name, values in (("cold", cold), ("warm", warm), ("spd_say_cold", floor)):
        heard = [v for v in values if v is not None]
        print(f"first_word_{name}_tries={len(values)}")
        print(f"first_word_{name}_unheard={len(values) - len(heard)}")
        if heard:
            print(f"first_word_{name}_s_median={statistics.median(heard):.2f}")
            print(f"first_word_{name}_s_min={min(heard):.2f}")
            print(f"first_word_{name}_s_max={max(heard):.2f}")


if __name__ == "__main__":
    main()
