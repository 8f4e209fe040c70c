"""The game's own facts, as its build wrote them (tests/game_facts.cpp): the
words of the rules' tables and what the voice says of each pick, the pauses
of a pick, and where each widget lies in the window at its one size, in
pixels. The desktop tests look for these on screen and listen for them, so
each is written once, in the game's code, and a test follows when it
changes. CTest names the file in VILP_GAME_FACTS.

    from harness.facts import FACTS
    FACTS.hints_right              # the five words of a hint to the right
    FACTS.cover(5)                 # (x, y, width, height) of cover 5
    FACTS.pick_seconds             # from a pick to the covers taking clicks again

Where no build is at hand (the package's own tests, against the installed
game), FACTS is None; what cannot be played without them asks for them with
needed().
"""

import json
import os


class Facts:
    def __init__(self, data):
        words = data["words"]
        window = data["window"]
        self.cover_count = data["cover_count"]
        self.show_result_seconds = data["show_result_seconds"]
        self.covers_back_seconds = data["covers_back_seconds"]
        self.pick_seconds = data["pick_seconds"]
        self.hints_right = tuple(words["hints_right"])
        self.hints_left = tuple(words["hints_left"])
        # verdicts[a - 1] for a find on attempt a; the last stands for later ones.
        self.verdicts = tuple(words["verdicts"])
        self._said = words["said"]
        self.window_size = tuple(window["size"])
        self._covers = [tuple(r) for r in window["covers"]]
        self.prova_ancora = tuple(window["prova_ancora"])
        self.speaker = tuple(window["speaker"])
        self.bird = tuple(window["bird"])
        self.hint_right_description = window["hint_right_description"]
        self.hint_left_description = window["hint_left_description"]
        self.verdict_description = window["verdict_description"]

    def verdict(self, attempts):
        return self.verdicts[min(attempts, len(self.verdicts)) - 1]

    def cover(self, n):
        """Cover n's rectangle in the window: (x, y, width, height), pixels."""
        return self._covers[n - 1]

    def said_right(self, n):
        """What the voice says of a miss on cover n, prize to the right, by hint word."""
        return tuple(self._said[n - 1]["right"])

    def said_left(self, n):
        return tuple(self._said[n - 1]["left"])

    def said_found(self, n, attempts):
        found = self._said[n - 1]["found"]
        return found[min(attempts, len(found)) - 1]


def _load():
    path = os.environ.get("VILP_GAME_FACTS")
    if not path:
        return None
    with open(path, encoding="utf-8") as f:
        return Facts(json.load(f))


FACTS = _load()


def needed():
    """FACTS, which the caller cannot do without."""
    if FACTS is None:
        raise RuntimeError("the game's facts are needed: VILP_GAME_FACTS names the file its build "
                           "writes (tests/game_facts.cpp, the target game-facts-json)")
    return FACTS
