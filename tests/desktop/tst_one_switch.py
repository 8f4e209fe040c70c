#!/usr/bin/python3
"""The real game played with one switch (--one-switch): the focus steps by
itself through the covers that can be picked, and the child presses only
Space, twice each time as a trembling hand does, the second press 0.1 s
after the first.

Each hunt is steered by its hints to a find, and "Prova Ancora" is pressed
once the focus rests on it. Space is pressed as the focus reaches the cover
in the middle of those that can still hide the prize, and once more in the
middle of each miss's pause. Throughout, each step must be one focus move to
the next cover that can be picked, 1 to 9 and round again, skipping the
picked ones, no sooner than a step after the one before, with steps of
about the length asked for; a pick moves nothing while it shows, then the
focus comes to the cover beside it on the hint's side, and the scan goes on
from there a whole step later (every rest is a step, the first cover's
too: its longer rest is timed by the fake clock's tests). The second press of each pair, and the press
in a miss's pause, must do nothing: each press picks exactly the cover in
focus, and the verdict counts only those. After the find the focus rests on
"Prova Ancora"; pressing it brings the focus to the found cover, and the
scan goes on.

    tst_one_switch.py GAME_BINARY            seen through AT-SPI, in full screen
    tst_one_switch.py GAME_BINARY --orca     heard through Orca
    tst_one_switch.py GAME_BINARY --voice    heard from the game's own voice

The first plays on a 1920 x 1080 screen with a window manager, in full
screen, the voice off, and also looks at the screen: the cover in focus has
a ring at least 12 pixels wide, and no other cover has one. The second
plays beside Orca on a desktop whose screen reader is on, each press once
Orca has said where the focus stands: Orca must say every step, once and in
order, with each hint and verdict, while the game's own voice, pointed at a
speech service that answers, never connects to it. The third has no
accessibility at all and is steered only by what speech-dispatcher (the
real one, on a null sound sink) was asked to say: each step is one
utterance of the cover's number, at text priority, begun within its step and
never kept waiting behind another step, and each pick's words are said
whole, at message priority; after the find "prova ancora" once, then
nothing while the scan rests.
"""

import datetime
import os
import re
import socket
import statistics
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.facts import needed  # noqa: E402
from harness.game import Game  # noqa: E402
from harness.focus import Steer, ahead, beside, prize_side  # noqa: E402
from harness.orca import check_orca_on_focus, start_orca  # noqa: E402
from harness.screen import Screen  # noqa: E402
from harness.session import Session  # noqa: E402
from harness.voice import SpeechLog, Sound, StandIn  # noqa: E402

SCREEN = (1920, 1080)
# The length of a step asked for in each mode: short where only the game is
# watched, longer beside Orca, which lags behind the game on a busy machine.
STEP = {None: 1.0, "--orca": 2.0, "--voice": 0.5}
TREMBLE = 0.1         # s from a press to the trembling hand's second one
IN_A_MISS = 1.0       # s from a miss's press to the press that must do nothing
EARLIEST = 0.9        # of a step: the shortest gap allowed between two steps
MEDIAN_WITHIN = 0.25  # of a step: how far the middle gap may stray from it
RESTS_FOR = 3         # steps the focus must rest on "Prova Ancora" unmoved
AFTER = 2             # steps watched after "Prova Ancora"
RING_AT_LEAST = 12    # pixels: the ring of the cover in focus in full screen
RING = (0x20, 0x20, 0x20)


def scanning(step):
    """The command line of a scan whose every rest is `step`, the first
    cover's too, which the fake clock's tests time (tst_switch_scan.cpp)."""
    return ["--one-switch", "--scan-seconds", f"{step:g}", "--first-step-seconds", f"{step:g}"]


def check_gaps(gaps, step, what):
    """Every gap at least EARLIEST of a step, their median about a step."""
    early = [round(g, 3) for g in gaps if g < EARLIEST * step]
    if early:
        script.fault(f"{what} came sooner than {EARLIEST:g} of a {step:g} s step after the one before: {early}")
    if len(gaps) < 5:
        script.fault(f"only {len(gaps)} gaps between {what} were measured")
        return
    median = statistics.median(gaps)
    print(f"{len(gaps)} gaps between {what}: median {median:.3f} s, from {min(gaps):.3f} to {max(gaps):.3f} s")
    if abs(median - step) > MEDIAN_WITHIN * step:
        script.fault(f"the middle gap between {what} is {median:.3f} s, not about {step:g} s")


# -- seen through AT-SPI -----------------------------------------------------------


class Board:
    """Where the covers and "Prova Ancora" show on screen, and whether each
    has the scan's ring, read from the screen."""

    def __init__(self, session, player):
        self.player = player
        self.window = player.game.window
        self.screen = Screen(session.env["DISPLAY"])
        self.origin = session.window_geometry(self.window)[2:]
        self.covers = {}

    def place(self, name):
        """Where `name` shows in the window: x, y, width, height."""
        found = self.player.place(name)
        if found is None:
            return None
        x, y, width, height = found
        return x - self.origin[0], y - self.origin[1], width, height

    def learn_covers(self, count):
        self.covers = {n: self.place(f"Numero {n}") for n in range(1, count + 1)}

    def ring(self, place, share=4):
        """How wide the ring is at the left of `place`, half-way down: the
        longest run of the ring's colour within its left 1/`share`, clear
        of a cover's digit and a button's words."""
        x, y, width, height = place
        row = self.screen.region(self.window, x, y + height // 2, width // share, 1)[0]
        longest = run = 0
        for pixel in row:
            run = run + 1 if all(abs(c - r) <= 0x10 for c, r in zip(pixel, RING)) else 0
            longest = max(longest, run)
        return longest

    def rings(self, picked):
        """The ring of every cover that shows."""
        return {n: self.ring(place) for n, place in self.covers.items() if n not in picked}

    def close(self):
        self.screen.close()


class Scan:
    """What the scan did, as heard through AT-SPI, checked move by move."""

    def __init__(self, player, step, facts, board=None, before_press=None):
        self.player = player
        self.step = step
        self.facts = facts
        self.board = board
        self.before_press = before_press
        self.read = 0
        self.focus = None      # the name in focus
        self.focus_at = None   # when the focus came there
        self.picked = set()
        self.gaps = []
        self.rings_seen = []
        self.told = []         # where each hint and verdict was heard

    # -- following the focus ---------------------------------------------

    def _moves(self):
        moves = self.player.focus_moves(self.read)
        self.read = len(self.player.heard)
        return moves

    def _arrive(self, move, expected, gap_counts=True, look=True):
        if move.name != expected:
            script.fault(f"the focus moved to {move.name!r}, expected {expected!r} "
                         f"(picked: {sorted(self.picked)})")
        if move.greyed:
            script.fault(f"the focus was reported on a greyed {move.name!r}")
        if gap_counts and self.focus_at is not None:
            self.gaps.append(move.at - self.focus_at)
        self.focus, self.focus_at = move.name, move.at
        if look:
            self._look()

    def _look(self):
        """In full screen: the ring on the cover in focus, on none else,
        looked at while the focus has just come there."""
        if not self.board or not self.focus.startswith("Numero"):
            return
        if time.monotonic() - self.focus_at > 0.3 * self.step:
            return
        n = int(self.focus.split()[1])
        deadline = self.focus_at + 0.6 * self.step
        while True:
            rings = self.board.rings(self.picked)
            # A pixel or two of a digit's smoothed edge can match the colour.
            others = {c: w for c, w in rings.items() if c != n and w > 2}
            if rings.get(n, 0) >= RING_AT_LEAST and not others:
                break
            if time.monotonic() > deadline:
                script.fault(f"with cover {n} in focus the rings on screen are {rings} pixels wide")
                break
            self.player.pump(0.01)
        self.rings_seen.append(rings.get(n, 0))

    def _steps(self, moves):
        """Moves the scan made by itself: each a step, the last one looked at."""
        for index, move in enumerate(moves):
            if self.focus == "Prova Ancora":
                script.fault(f"the focus left \"Prova Ancora\" by itself, for {move.name!r}")
                self.focus, self.focus_at = move.name, move.at
                continue
            n = int(self.focus.split()[1])
            self._arrive(move, f"Numero {ahead(n, self.picked, self.facts.cover_count)}",
                         look=index == len(moves) - 1)

    def follow(self, seconds=0.0):
        """Follows the scan for `seconds`, or takes in what it did so far:
        every move must be a step."""
        end = time.monotonic() + seconds
        while True:
            self.player.pump(0.005)
            self._steps(self._moves())
            if time.monotonic() >= end:
                return

    def start(self):
        moves = self._moves()
        if not moves or moves[0].name != "Numero 1":
            script.fault(f"the scan did not start on cover 1: {moves[:1]}")
            return False
        self.focus, self.focus_at = moves[0].name, moves[0].at
        self._look()
        self._steps(moves[1:])
        return True

    def wait_on(self, name, limit):
        """Follows the scan until it stands on `name`, freshly come: with at
        least a part of the step left to press in. Returns False after
        `limit` s."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            fresh = self.focus == name and time.monotonic() - self.focus_at < 0.4 * self.step
            if fresh and self.before_press:
                # As a child waits to hear where the focus stands; too late
                # once the step is nearly over, and the next round is waited for.
                self.before_press()
                self.follow()
                fresh = self.focus == name and time.monotonic() - self.focus_at < self.step - 0.8
            if fresh:
                return True
            self.follow()
        script.fault(f"the focus never came to {name!r} within {limit:.0f} s; it stands on {self.focus!r}")
        return False

    def settle(self, limit=60):
        """Waits for a step, then for before_press, and returns while that
        step still has a part to run: nothing moves if the game closes now."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            arrived = self.focus_at
            while self.focus_at == arrived and time.monotonic() < deadline:
                self.follow()
            if self.before_press:
                self.before_press()
            self.follow()
            if time.monotonic() - self.focus_at < self.step - 0.8:
                return
        script.fault(f"the scan never rested long enough to close the game within {limit} s")

    # -- the switch ------------------------------------------------------

    def press(self):
        """Space, and again TREMBLE s later, the events heard meanwhile kept
        for the caller; returns where they start and when the first was."""
        start = len(self.player.heard)
        pressed = time.monotonic()
        self.player.session.key("space")
        self.player.pump(TREMBLE)
        self.player.session.key("space")
        return start, pressed

    def placed(self, pressed, expected, limit):
        """Waits for the one move that ends a pick's pause: to `expected`,
        not before the pause has run."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self.player.pump(0.005)
            moves = self._moves()
            if moves:
                move = moves[0]
                if move.at < pressed + self.facts.pick_seconds:
                    script.fault(f"the focus moved to {move.name!r} {move.at - pressed:.2f} s into a pick's "
                                 f"pause of {self.facts.pick_seconds:g} s")
                self._arrive(move, expected, gap_counts=False, look=len(moves) == 1)
                self._steps(moves[1:])
                return True
        script.fault(f"no focus move within {limit:.0f} s of a press; {expected!r} was expected")
        return False

    def hunt(self):
        """One hunt by Space alone, to its find and through "Prova Ancora"."""
        facts = self.facts
        count = facts.cover_count
        if not self.start():
            return
        steer, attempts = Steer(count), 0
        while True:
            target = f"Numero {steer.next()}"
            if not self.wait_on(target, (count + 2) * self.step * 1.5 + 5):
                return
            start, pressed = self.press()
            attempts += 1
            n = int(target.split()[1])
            index, said = self.player.wait_for(self.player.is_announcement, 3, since=start)
            if said is not None:
                self.told.append(index)
            if said is None:
                script.fault(f"pressing Space on {target} was followed by no hint or verdict")
                return
            print(f"Space on {n} ({self.focus_at - pressed:+.2f} s from its step): {said.name!r}")
            self.picked.add(n)
            towards = prize_side(said, facts)
            if towards == 0:
                if said.name != facts.verdict(attempts):
                    script.fault(f"after {attempts} presses on covers the verdict said {said.name!r}, "
                                 f"not {facts.verdict(attempts)!r}")
                if not steer.could_hide(n):
                    script.fault(f"the prize was under {n}, where the hints said it could not be")
                if not self.placed(pressed, "Prova Ancora", facts.pick_seconds + 5):
                    return
                self._after_find(start, n, attempts)
                return
            if towards is None:
                script.fault(f"a hint came from the wrong box or is no hint: {said!r} {said.description!r}")
                return
            steer.hinted(n, towards)
            # Space in the middle of the pause: nothing to press.
            self.player.pump(max(0.0, pressed + IN_A_MISS - time.monotonic()))
            self.player.session.key("space")
            if not self.placed(pressed, f"Numero {beside(n, self.picked, towards, count)}",
                               facts.pick_seconds + 5):
                return
            hidden = self.player.hidden_covers(start)
            if hidden != [target]:
                script.fault(f"Space on {target}, then in its pause, hid {hidden}")
            # The hint, as its box shows it with its words: nothing else.
            told = {(h.description, h.name) for h in self.player.announcements(start)}
            if told != {(said.description, said.name)}:
                script.fault(f"Space on {target}, then in its pause, was followed by {told}")
            if steer.led_nowhere():
                script.fault(f"the hints led nowhere: picked {sorted(self.picked)}")
                return

    def _after_find(self, start, found, attempts):
        hidden = self.player.hidden_covers(start)
        if hidden != [f"Numero {found}"]:
            script.fault(f"the press that found the prize hid {hidden}")
        if self.board:
            # 4 pixels at the window's size, grown with the button.
            place = self.board.place("Prova Ancora")
            wanted = 4 * place[2] / self.facts.prova_ancora[2] - 2 if place else 1
            deadline = self.focus_at + 0.6 * self.step
            while (width := self.board.ring(place, share=6) if place else 0) < wanted \
                    and time.monotonic() < deadline:
                self.player.pump(0.01)
            print(f"\"Prova Ancora\" at {place}, its ring {width} pixels wide")
            if width < wanted:
                script.fault(f"\"Prova Ancora\" in focus shows a ring {width} pixels wide, not {wanted:.0f}")
        # It rests there: nothing to pick until it is pressed.
        self.follow(RESTS_FOR * self.step)
        if self.focus != "Prova Ancora":
            return
        if self.before_press:
            self.before_press()
            self.follow()
        start, pressed = self.press()
        # A new hunt, the focus on the cover the prize was found under: at
        # once, not a step later.
        self.picked = set()
        deadline = time.monotonic() + 0.9 * self.step
        while time.monotonic() < deadline and not (moves := self._moves()):
            self.player.pump(0.005)
        if not moves:
            script.fault("pressing \"Prova Ancora\" moved the focus to no cover at once")
            return
        self._arrive(moves[0], f"Numero {found}", gap_counts=False, look=len(moves) == 1)
        self._steps(moves[1:])
        self.follow((AFTER + 0.5) * self.step)
        hidden, told = self.player.hidden_covers(start), self.player.announcements(start)
        if hidden or told:
            script.fault(f"\"Prova Ancora\", pressed twice, was followed by a pick: hid {hidden}, said {told}")
        print(f"{attempts} presses on covers found the prize under {found}; the rings seen: {self.rings_seen}")


def seen(binary, step):
    facts = needed()
    with Session(accessibility=True, screen="%dx%dx24" % SCREEN) as session:
        session.start_window_manager()
        from harness import player as playing  # after the session: pyatspi connects on import
        player = playing.Player(session, binary, arguments=[*scanning(step), "--fullscreen", "--no-voice"])
        board = Board(session, player)
        try:
            scan = Scan(player, step, facts, board)
            # Full screen is the window manager's to grant; the scan runs meanwhile.
            deadline = time.monotonic() + 20
            while session.window_geometry(player.game.window)[:2] != SCREEN or \
                    (board.place("Numero 1") or (0, 0, 0))[2] < 100:
                if time.monotonic() > deadline:
                    raise RuntimeError("the window never filled the screen")
                player.pump(0.05)
            board.origin = session.window_geometry(player.game.window)[2:]
            board.learn_covers(facts.cover_count)
            scan.hunt()
            code = player.game.quit()
        finally:
            board.close()
            player.close()
        if code != 0:
            script.fault(f"the game ended with {code}, not 0, after its window was closed")
        check_gaps(scan.gaps, step, "steps")
        if player.game.errors():
            print("the game wrote:", player.game.stderr_tail())


def heard_by_orca(binary, step):
    facts = needed()
    with Session(screen_reader=True) as session:
        # As on a blind child's desktop, Orca runs before the game starts.
        orca = start_orca(session)
        from harness import player as playing  # after the session: pyatspi connects on import
        # The game's own voice must give way to Orca: pointed at a speech
        # service that answers, it must not even connect to it.
        speech = StandIn(session, "prompt")
        try:
            player = playing.Player(session, binary, arguments=scanning(step),
                                    extra_env={"SPEECHD_ADDRESS": speech.address})
        except BaseException:
            orca.end()
            raise
        try:
            scan = Scan(player, step, facts, before_press=lambda: orca.catch_up(player.pump))
            scan.hunt()
            # Closed once Orca has said the last step, before the next:
            # what AT-SPI heard and what Orca said end together. Where
            # Orca's log is a plain file, what it holds back is pushed out
            # first, while the game still runs: Orca hears the Shift that
            # pushes it only through the game's own window. A step taken
            # meanwhile is waited for, and pushed out in turn.
            for _ in range(3):
                scan.settle()
                arrived = scan.focus_at
                orca.push_log_out(session)
                scan.follow()
                if scan.focus_at == arrived:
                    break
            code = player.game.quit()
            player.pump(1.0)
            caught_up = sum(orca.wait_until_idle(orca.CATCHES_UP) for _ in range(2))
            print(f"Orca caught up {caught_up:.1f} s after the game closed")
            # Counted while Orca runs: once it ends, the voice may start.
            connected = speech.connections
            orca.end()
        finally:
            player.close()
            orca.end()
        speech.close()
        if code != 0:
            script.fault(f"the game ended with {code}, not 0, after its window was closed")
        if connected:
            script.fault(f"the game's voice did not give way to Orca: it connected and asked for {speech.spoken}")
        check_gaps(scan.gaps, step, "steps")
        said = orca.said()
        print("Orca said:", " | ".join(said))
        check_orca_on_focus(said, player, scan.told)
        if player.game.errors():
            print("the game wrote:", player.game.stderr_tail())


# -- heard from the game's own voice -------------------------------------------


class SpeechEvents:
    """What speech-dispatcher's log tells, read as it grows: each message
    queued (its text, its priority), each one handed to the speech module,
    each begun, ended and stopped, timed on this process's monotonic clock."""

    LINE = re.compile(r"^\[(\w{3} \w{3} [ \d]\d \d\d:\d\d:\d\d \d{4}) : (\d+)\] speechd:\s*(.*)$")
    KINDS = (
        ("queued", re.compile(r"Queueing message \|(.*)\| with priority (\d+)")),
        ("sent", re.compile(r"MSG before index marking: \|(.*)\|, ssml_mode")),
        ("begun", re.compile(r"Event from output module while speaking: \|701 BEGIN")),
        ("ended", re.compile(r"Event from output module while speaking: \|702 END")),
        ("stopped", re.compile(r"INDEX MARK: __spd_stopped")),
    )

    def __init__(self, path):
        self.path = path
        self.events = []  # (at, kind, text, priority)
        self._offset = 0
        self._carry = b""
        self._seconds = {}
        self._last = None
        # The log's clock is the wall clock, to the microsecond.
        self._wall_to_monotonic = time.monotonic() - time.time()

    # The most the log's seconds can lag its microseconds, with room.
    COARSE_LAG = 0.05

    def _stamp(self, seconds, microseconds, read_at):
        """A line's time on the wall clock. The log takes its seconds from
        time(), a coarse clock that lags the microseconds' clock by a few
        milliseconds: just after a second begins, a line is stamped a whole
        second early. Such a line is told by its microseconds, just past a
        second, and by when it was read (`read_at`, on the wall clock): the
        log is read as it grows, so a line stamped a second later is one
        that had been written by then. It also follows the lines before it."""
        if seconds not in self._seconds:
            self._seconds[seconds] = datetime.datetime.strptime(seconds, "%a %b %d %H:%M:%S %Y").timestamp()
        wall = self._seconds[seconds] + int(microseconds) / 1e6
        just_past = int(microseconds) / 1e6 < self.COARSE_LAG
        if (just_past and wall + 1 <= read_at + self.COARSE_LAG) or (
                self._last is not None and wall < self._last - 0.5):
            wall += 1
        self._last = wall
        return wall

    def update(self):
        try:
            with open(self.path, "rb") as f:
                f.seek(self._offset)
                data = f.read()
            read_at = time.time()
        except FileNotFoundError:
            return
        self._offset += len(data)
        lines = (self._carry + data).split(b"\n")
        self._carry = lines.pop()
        for raw in lines:
            match = self.LINE.match(raw.decode("utf-8", errors="replace"))
            if not match:
                continue
            at = self._stamp(match.group(1), match.group(2), read_at) + self._wall_to_monotonic
            for kind, pattern in self.KINDS:
                found = pattern.search(match.group(3))
                if found:
                    text = found.group(1) if found.groups() else None
                    priority = int(found.group(2)) if kind == "queued" else None
                    self.events.append((at, kind, text, priority))
                    break

PROVA_ANCORA = "prova ancora"  # the button's own words, as a step says them


class Ear:
    """The hunt steered by ear: by what speech-dispatcher was asked to say,
    each message queued taken in as it comes. The scan's steps say a
    cover's number or "prova ancora"; anything else is a pick's words."""

    def __init__(self, session, speech, step, facts):
        self.session = session
        self.speech = speech
        self.step = step
        self.facts = facts
        self.count = facts.cover_count
        # The number alone, as a step says it: a hint's words begin with it.
        self.words = {n: facts.said_right(n)[0].split("...")[0] for n in range(1, self.count + 1)}
        self.covers = {word: n for n, word in self.words.items()}
        self.read = 0
        self.focus = None   # what the last step said
        self.picked = set()
        self.steps = []     # (at, said, expected, counted in the gaps)
        self.picks = []     # where each pick's words stand among the events
        self.others = []    # words not yet taken: (index, text)

    def _take(self, expected=None, counted=True):
        """Takes in the messages queued since last time: a step's words as
        a step, the first to `expected` where given, the rest each to the
        cover the scan comes to next."""
        self.speech.update()
        for index in range(self.read, len(self.speech.events)):
            at, kind, text, _ = self.speech.events[index]
            if kind != "queued":
                continue
            if text not in self.covers and text != PROVA_ANCORA:
                self.others.append((index, text))
                continue
            if expected is not None:
                want = expected
            elif self.focus == PROVA_ANCORA:
                script.fault(f"the voice said {text!r} while the scan rested on \"Prova Ancora\"")
                want = text
            else:
                want = self.words[ahead(self.covers[self.focus], self.picked, self.count)]
            self.steps.append((at, text, want, counted))
            self.focus = text
            expected, counted = None, True
        self.read = len(self.speech.events)

    def _no_others(self, when):
        if self.others:
            script.fault(f"the voice said {[t for _, t in self.others]} {when}")
            self.others = []

    def listen(self, seconds, when="where no pick was made"):
        """Follows the scan by ear for `seconds`: steps only."""
        end = time.monotonic() + seconds
        while True:
            self._take()
            self._no_others(when)
            if time.monotonic() >= end:
                return
            time.sleep(0.005)

    def first(self, limit=15):
        deadline = time.monotonic() + limit
        while not self.steps and time.monotonic() < deadline:
            self._take(expected=self.words[1])
            self._no_others("before the scan's first step")
            time.sleep(0.01)
        if not self.steps:
            script.fault("the scan's first step was never said")
        return bool(self.steps)

    def wait_until_said(self, word, limit):
        """Until the last step said `word` and it has begun, early in its step."""
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self.listen(0)
            if self.focus == word:
                at = self.steps[-1][0]
                begun = any(e[1] == "begun" and e[0] >= at for e in self.speech.events)
                if begun and time.monotonic() - at < 0.4 * self.step:
                    return True
            time.sleep(0.005)
        script.fault(f"the voice never said {word!r} within {limit:.0f} s")
        return False

    def press(self):
        pressed = time.monotonic()
        self.session.key("space")
        time.sleep(TREMBLE)
        self.session.key("space")
        return pressed

    def pick_words(self, limit=3):
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self._take()
            if self.others:
                index, text = self.others.pop(0)
                self.picks.append(index)
                self._no_others("right after a pick's words")
                return text
            time.sleep(0.005)
        return None

    def judge(self, said):
        """The cover a pick's words name, and what they tell: +1 a hint to
        the right, -1 to the left, 0 a find."""
        for n in range(1, self.count + 1):
            if said in self.facts.said_right(n):
                return n, 1
            if said in self.facts.said_left(n):
                return n, -1
            if said in {self.facts.said_found(n, a) for a in range(1, len(self.facts.verdicts) + 1)}:
                return n, 0
        return None, None

    def placed(self, expected, not_before, limit):
        """The first step after a press: to `expected`, not before
        `not_before` (a pick's pause run), nothing else said meanwhile."""
        known = len(self.steps)
        deadline = time.monotonic() + limit
        while time.monotonic() < deadline:
            self._take(expected, counted=False)
            self._no_others("in a pick's pause")
            if len(self.steps) > known:
                at = self.steps[known][0]
                # The log's clock is read to the microsecond, through the wall clock.
                if at < not_before - 0.02:
                    script.fault(f"the voice said {self.steps[known][1]!r} {not_before - at:.2f} s "
                                 "before a pick's pause had run")
                return True
            time.sleep(0.005)
        script.fault(f"nothing was said within {limit:.1f} s of a press; {expected!r} was expected")
        return False

    def hunt(self):
        facts = self.facts
        if not self.first():
            return
        steer, attempts = Steer(self.count), 0
        while True:
            word = self.words[steer.next()]
            if not self.wait_until_said(word, (self.count + 2) * self.step * 2 + 5):
                return
            at = self.steps[-1][0]
            pressed = self.press()
            attempts += 1
            said = self.pick_words()
            if said is None:
                script.fault(f"Space on {word!r} was followed by no words of a pick")
                return
            print(f"Space {pressed - at:.2f} s after {word!r}: {said!r}")
            n, towards = self.judge(said)
            if n is None:
                script.fault(f"Space on {word!r}: {said!r} is neither a hint nor a verdict")
                return
            if n != self.covers[word]:
                script.fault(f"Space while the voice said {word!r} picked cover {n}")
            self.picked.add(n)
            if towards == 0:
                if said != facts.said_found(n, attempts):
                    script.fault(f"after {attempts} presses on covers the voice said {said!r}")
                if not self.placed(PROVA_ANCORA, pressed + facts.pick_seconds, facts.pick_seconds + 5):
                    return
                # At rest: nothing more until "Prova Ancora" is pressed.
                self.listen(RESTS_FOR * self.step, "while the scan rested on \"Prova Ancora\"")
                self.picked = set()
                pressed = self.press()
                if self.placed(self.words[n], pressed, 0.9 * self.step):
                    self.listen((AFTER + 0.5) * self.step, "after \"Prova Ancora\", pressed twice")
                return
            steer.hinted(n, towards)
            # Space in the middle of the pause: nothing to press.
            time.sleep(max(0.0, pressed + IN_A_MISS - time.monotonic()))
            self.session.key("space")
            if not self.placed(self.words[beside(n, self.picked, towards, self.count)],
                               pressed + facts.pick_seconds, facts.pick_seconds + 5):
                return
            if steer.led_nowhere():
                script.fault(f"the hints led nowhere: picked {sorted(self.picked)}")
                return


def start_speech_dispatcher(session, timeout=20):
    """speech-dispatcher, started as a client would start it, once it
    takes connections on the socket the game looks for."""
    path = os.path.join(session.env["XDG_RUNTIME_DIR"], "speech-dispatcher", "speechd.sock")
    session.run(["speech-dispatcher", "--spawn"])
    deadline = time.monotonic() + timeout
    while True:
        probe = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            probe.connect(path)
            return
        except OSError:
            if time.monotonic() > deadline:
                raise RuntimeError(f"speech-dispatcher took no connections on {path} within {timeout} s")
            time.sleep(0.05)
        finally:
            probe.close()


def heard_from_voice(binary, step):
    facts = needed()
    with Session(accessibility=False, speech=True) as session:
        Sound(session)
        speech = SpeechEvents(SpeechLog(session).path)
        # Already running, as for another program: the first step can be
        # said at once, not once speech-dispatcher has started (the voice's
        # start from cold is tst_voice.py's).
        start_speech_dispatcher(session)
        game = Game(session, binary, scanning(step))
        ear = Ear(session, speech, step, facts)
        ear.hunt()
        code = game.quit()
        speech.update()
        if code != 0:
            script.fault(f"the game ended with {code}, not 0, after its window was closed")
        if game.errors():
            print("the game wrote:", game.stderr_tail())
        check_voice(speech.events, ear.steps, ear.picks, step)


TEXT, MESSAGE = 3, 2  # speech-dispatcher's priorities, as its log numbers them


def check_voice(events, steps, picks, step):
    """Each step one utterance of what the focus came to, at text priority,
    handed to the speech module at once, begun before the next message came,
    and ended, or cut short, before the next was handed on: no step waits
    behind another. A step only a pick's words overtook is the one the
    switch was pressed on, the moment it was heard. A pick's words go at
    message priority and are said whole: ended, never stopped, before the
    next words are handed on; a step after them may wait for their end."""
    print("the steps said:", " | ".join(f"{word} {at - steps[0][0]:.3f}" for at, word, _, _ in steps))
    for _, word, want, _ in steps:
        if word != want:
            script.fault(f"the voice said {word!r} at a step to {want!r}")
    check_gaps([b[0] - a[0] for a, b in zip(steps, steps[1:]) if b[3]], step, "the steps said")
    queued = [i for i, e in enumerate(events) if e[1] == "queued"]
    sent = [i for i, e in enumerate(events) if e[1] == "sent"]
    for i in queued:
        wanted = MESSAGE if i in picks else TEXT
        if events[i][3] != wanted:
            script.fault(f"{events[i][2]!r} was sent at priority {events[i][3]}, not {wanted}")
    for position, i in enumerate(queued):
        at, _, text, _ = events[i]
        following = queued[position + 1] if position + 1 < len(queued) else len(events)
        handed = [j for j in sent if i < j < following]
        if not handed:
            if following not in picks:
                script.fault(f"{text!r} was never handed to the speech module before the next message came")
            continue
        j = handed[0]
        if events[j][2] != text:
            script.fault(f"as {text!r} was queued, the speech module was handed {events[j][2]!r}")
        # Only a pick's words, said whole, may keep a step waiting: a
        # long verdict is still being said as "Prova Ancora" takes the focus.
        behind_pick = position > 0 and queued[position - 1] in picks
        if events[j][0] - at > 0.25 and not behind_pick:
            script.fault(f"{text!r} waited {events[j][0] - at:.2f} s to be handed to the speech module")
        if not any(events[k][1] == "begun" for k in range(j, following)):
            script.fault(f"{text!r} had not begun when the next message came")
        handed_next = next((k for k in sent if k > j), len(events))
        between = {events[k][1] for k in range(j, handed_next)}
        if i in picks:
            if "ended" not in between or "stopped" in between:
                script.fault(f"a pick's words, {text!r}, were not said whole before the next words")
        elif handed_next < len(events) and not between & {"ended", "stopped"}:
            script.fault(f"{text!r} neither ended nor was cut short before the next message was handed on")


def main():
    binary, mode = script.arguments("GAME_BINARY", options=("--orca", "--voice"))
    step = STEP[mode]
    if mode == "--orca":
        heard_by_orca(binary, step)
        script.finish("Orca said every step of the scan once, in order, with every hint and verdict; "
                      "the game's voice kept quiet")
    elif mode == "--voice":
        heard_from_voice(binary, step)
        script.finish("the game's voice said every step once, at text priority, none kept waiting, "
                      "and each pick's words whole")
    else:
        seen(binary, step)
        script.finish("one switch: the scan stepped on time through the covers left, each press picked "
                      "the one in focus once, and the ring showed on it alone")


if __name__ == "__main__":
    main()
