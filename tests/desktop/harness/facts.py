"""The game's own facts, as its build wrote them (tests/game_facts.cpp): the
words of the rules' tables and what the voice says of each pick, the pauses
of a pick, and where each widget lies in the window at its one size, in
pixels. The desktop tests look for these on screen and listen for them, so
each is written once, in the game's code, and a test follows when it
changes.

    from harness.facts import at_hand, needed
    needed().hints_right           # the five words of a hint to the right
    needed().cover(5)              # (x, y, width, height) of cover 5
    needed().pick_seconds          # from a pick to the covers taking clicks again

The file is the one VILP_GAME_FACTS names, as CTest does; without it, the
one the game's own build wrote beside it: for BUILD/board/trova-la-vilp,
given to a script on its command line (script.py), BUILD/tests/game-facts.json
(the target game-facts-json). It is read when first asked for. Where there
is none (the package's own tests, against the installed game), at_hand() is
None; what cannot be played without the facts asks for them with needed().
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


_game = None        # the game the script plays, where it was given one
_read = {}          # the file's path: its facts, or None where it is missing


def look_beside(binary):
    """Where the facts are missing from the environment, they are looked
    for in the build of this game."""
    global _game
    _game = binary


def _build():
    """The build folder of the game given, which is BUILD/board/trova-la-vilp."""
    return os.path.dirname(os.path.dirname(os.path.abspath(_game))) if _game else None


def _path():
    named = os.environ.get("VILP_GAME_FACTS")
    if named:
        return named
    return os.path.join(_build(), "tests", "game-facts.json") if _game else None


def at_hand():
    """The facts, or None where there are none to read."""
    path = _path()
    if path is None:
        return None
    if path not in _read:
        try:
            with open(path, encoding="utf-8") as f:
                _read[path] = Facts(json.load(f))
        except FileNotFoundError:
            _read[path] = None
    return _read[path]


def needed():
    """The facts, which the caller cannot do without."""
    facts = at_hand()
    if facts is not None:
        return facts
    path = _path()
    if path is None:
        raise RuntimeError("the game's facts are needed: VILP_GAME_FACTS names their file, or the game of "
                           "a build is given, BUILD/board/trova-la-vilp, beside BUILD/tests/game-facts.json")
    if os.environ.get("VILP_GAME_FACTS"):
        raise RuntimeError(f"the game's facts are needed: VILP_GAME_FACTS names {path}, which is missing")
    build = os.path.relpath(_build())
    if build.startswith(".."):
        build = _build()
    raise RuntimeError(f"the game's facts are needed, and {path} is missing; the build writes it with: "
                       f"cmake --build {build} --target game-facts-json")
