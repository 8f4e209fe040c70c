"""Plays the real game as a child at the keyboard would, and hears what
assistive technology hears: every event the game sends through AT-SPI.

A Player needs a running Session with the accessibility bus on, and is
imported once it runs: pyatspi connects as it is imported. It starts the
game itself (game.py), once it listens, so it hears the game's first focus.
It presses keys through the X server and keeps, in arrival order, what each
event said: its kind, the object's name and role, and whether that object
was greyed at that moment (tracked from the game's own state-change events,
which arrive in the order the game made them).

    player = Player(session, binary)
    said, fault = player.pick_heard("5")
    player.game.quit()
    player.close()

The words a hint or verdict may say, and the boxes they show in, are the
game's own facts (facts.py). Against the installed game, which has none at
hand, a pick is heard when some words show in one of the game's
announcement boxes, read off the game itself.
"""

import time

import pyatspi
from gi.repository import GLib

from .facts import at_hand, needed
from .focus import Steer, prize_side
from .game import Game
from .script import fault

_EVENTS = (
    "object:state-changed:showing",
    "object:state-changed:focused",
    "object:state-changed:sensitive",
    "object:property-change:accessible-name",
    "focus:",
)


class Heard:
    def __init__(self, at, kind, name, role, detail, greyed, description=""):
        self.at = at
        self.kind = kind
        self.name = name
        self.role = role
        self.detail = detail
        self.greyed = greyed
        self.description = description

    def __repr__(self):
        grey = " greyed" if self.greyed else ""
        return f"{self.at:.3f} {self.kind} {self.role} {self.name!r}{grey} ({self.detail})"


class Player:
    def __init__(self, session, binary, timeout_scale=1.0, **game):
        """Starts the game once the listening has begun (game: what Game
        takes besides), as where nothing points the keyboard at the game's
        window it takes the focus as it opens, and a listener that came later
        would miss it; waits for its window, where it has an X one, gives it
        the keyboard, and waits until its first cover has the focus. Each
        event is heard as it comes meanwhile, so the first focus is timed as
        what follows it is."""
        self.session = session
        self.scale = timeout_scale
        self.heard = []
        self._greyed = set()
        self._context = GLib.MainContext.default()
        for kind in _EVENTS:
            pyatspi.Registry.registerEventListener(self._on_event, kind)
        self.game = Game(session, binary, wait=False, **game)
        try:
            # On Wayland the keyboard reaches the game without being pointed
            # at its window.
            if not self.game.wayland:
                self.game.wait_for_window(timeout=60 * timeout_scale, pump=self.pump)
                self.game.focus(pump=self.pump)
            # The window takes the keyboard and its first cover the focus;
            # play starts once that has been heard and everything has settled.
            index, _ = self.wait_for(lambda h: self.is_focus(h) and h.name == "Numero 1", 30)
            if index is None:
                raise RuntimeError("the game's first cover never took the focus")
        except RuntimeError as error:
            self.close()
            if self.game.process.poll() is None:
                self.game.kill()
            raise RuntimeError(f"{error}; the game wrote:\n{self.game.stderr_tail()}") from None
        self.pump(1.0 * timeout_scale)

    def close(self):
        for kind in _EVENTS:
            pyatspi.Registry.deregisterEventListener(self._on_event, kind)

    def _on_event(self, event):
        # When it came, before the questions about its source: each is a
        # round trip to the game, late on a busy bus.
        at = time.monotonic()
        try:
            source = event.source
            name = source.name or ""
            role = source.getRoleName()
            description = (source.description or "") if role == "notification" else ""
        except Exception:  # the object went away meanwhile
            return
        if event.type.startswith("object:state-changed:sensitive"):
            if event.detail1:
                self._greyed.discard(name)
            else:
                self._greyed.add(name)
        self.heard.append(Heard(at, event.type, name, role, event.detail1,
                                name in self._greyed, description))

    # -- waiting ------------------------------------------------------------

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while self._context.iteration(False):
                pass
            time.sleep(0.005)

    def wait_for(self, test, timeout, since=0):
        """The first event heard from index `since` on that passes `test`."""
        end = time.monotonic() + timeout * self.scale
        seen = since
        while True:
            while self._context.iteration(False):
                pass
            for index in range(seen, len(self.heard)):
                if test(self.heard[index]):
                    return index, self.heard[index]
            seen = len(self.heard)
            if time.monotonic() > end:
                return None, None
            time.sleep(0.005)

    # -- what was heard -----------------------------------------------------

    @staticmethod
    def is_announcement(heard):
        return heard.role == "notification" and heard.name and (
            (heard.kind == "object:state-changed:showing" and heard.detail == 1)
            or heard.kind == "object:property-change:accessible-name")

    @staticmethod
    def is_focus(heard):
        return (heard.kind == "object:state-changed:focused" and heard.detail == 1) or heard.kind == "focus:"

    def focus_moves(self, since=0, until=None):
        return [h for h in self.heard[since:until] if h.kind == "object:state-changed:focused" and h.detail == 1]

    def announcements(self, since=0):
        return [h for h in self.heard[since:] if self.is_announcement(h)]

    def hidden_covers(self, since=0):
        """The names of the covers hidden since `since`, as a pick hides its cover."""
        return [h.name for h in self.heard[since:]
                if h.kind == "object:state-changed:showing" and h.detail == 0 and h.name.startswith("Numero")]

    # -- playing ------------------------------------------------------------

    def press(self, key):
        """Presses a key; returns where the events from it start, and when."""
        start = len(self.heard)
        at = time.monotonic()
        self.session.key(key)
        return start, at

    def pick_heard(self, key):
        """Presses a cover's number key, a game's first pick, and waits up to
        5 s for its hint or verdict; returns what was heard, or None with the
        fault. The words must be a hint's or the verdict's, in the box that
        shows them."""
        start, _ = self.press(key)
        _, said = self.wait_for(self.is_announcement, 5, since=start)
        if said is None:
            return None, f"pressing {key} was followed by no hint or verdict"
        facts = at_hand()
        if facts:
            boxes = {facts.hint_right_description: facts.hints_right,
                     facts.hint_left_description: facts.hints_left,
                     facts.verdict_description: (facts.verdict(1),)}
            heard = said.name in boxes.get(said.description, ())
        else:
            heard = said.description in self.announcement_boxes()
        if not heard:
            return None, f"pressing {key} was followed by {said!r} ({said.description!r}), no hint or verdict"
        return said, None

    def _application(self):
        """The game's application in the accessibility tree, or None."""
        desktop = pyatspi.Registry.getDesktop(0)
        for i in range(desktop.childCount):
            app = desktop.getChildAtIndex(i)
            try:
                if app is not None and app.get_process_id() == self.game.process.pid:
                    return app
            except Exception:  # gone meanwhile
                continue
        return None

    def announcement_boxes(self):
        """The descriptions of the game's announcement boxes, as its
        accessibility tree holds them, hidden or shown."""
        app = self._application()
        try:
            boxes = pyatspi.findAllDescendants(app, lambda o: o.getRoleName() == "notification") if app else []
            return {box.description for box in boxes if box.description}
        except Exception:  # the game went away meanwhile
            return set()

    def place(self, name):
        """Where the game's object called `name` shows on the screen: x, y,
        width, height; None where it has none."""
        app = self._application()
        try:
            found = pyatspi.findDescendant(app, lambda o: o.name == name) if app else None
            if found is None:
                return None
            box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
        except Exception:  # gone meanwhile
            return None
        return box.x, box.y, box.width, box.height


def nearest_cover(picked, remaining, towards):
    """Where the focus belongs once the covers are back after a miss: the
    remaining cover nearest the pick on the side the hint pointed to
    (towards: +1 right, -1 left)."""
    return min((n for n in remaining if (n - picked) * towards > 0), key=lambda n: abs(n - picked))


def play_hunts(player, latency_limit=0.5, max_hunts=8, log=print, expected_speech=None, before_key=None):
    """Plays hunts by keys until a miss each way and a find have been heard,
    checking what a screen reader is told at every step, and notes each
    fault (script.py).
    What a screen reader should say of it, in order, is added to
    expected_speech when one is given. before_key, when given, is called
    before each key, as a child waits to hear where the focus stands.

    Each pick steers the hunt: while a hint to the right is still wanted it
    picks the leftmost cover that can still hide the prize, while one to the
    left is wanted the rightmost, and then halves what is left.
    """
    facts = needed()
    wanted = {"right", "left", "find"}
    speech = expected_speech if expected_speech is not None else []
    # Where the focus stands: on the first cover as the window opens.
    focused = "Numero 1"

    def check_focus(since, until, expected):
        moves = player.focus_moves(since, until)
        greyed = [h for h in moves if h.greyed]
        if greyed:
            fault(f"the focus was reported on a greyed cover: {greyed}")
        names = [h.name for h in moves]
        if names != [expected]:
            fault(f"the focus moved {names}, expected one move to {expected!r}")

    for hunt in range(1, max_hunts + 1):
        if not wanted:
            break
        steer = Steer(facts.cover_count)
        remaining = set(range(1, facts.cover_count + 1))
        attempts = 0
        while True:
            if "right" in wanted and steer.low < steer.high:
                pick = steer.low
            elif "left" in wanted and steer.low < steer.high:
                pick = steer.high
            else:
                pick = steer.next()
            attempts += 1
            if before_key:
                before_key()
            start, pressed = player.press(str(pick))
            limit = latency_limit if latency_limit is not None else 10
            _, said = player.wait_for(player.is_announcement, limit, since=start)
            if said is None:
                fault(f"hunt {hunt}: pressing {pick} was followed by no hint or verdict within {limit} s")
                return
            log(f"hunt {hunt}: {pick} -> {said.name!r} ({said.description}), "
                f"{1000 * (said.at - pressed):.0f} ms after the key")
            remaining.discard(pick)
            speech.append(f"notification {said.name}.")

            towards = prize_side(said, facts)
            if towards == 0:
                expected = facts.verdict(attempts)
                if said.name != expected:
                    fault(f"after {attempts} picks the verdict said {said.name!r}, not {expected!r}")
                if not steer.could_hide(pick):
                    fault(f"the prize was under {pick}, where the hints said it could not be")
                # The focus goes there once the verdict has shown, as the pick's
                # pauses end.
                index, _ = player.wait_for(lambda h: player.is_focus(h) and h.name == "Prova Ancora",
                                           8, since=start)
                if index is None:
                    fault("after a find the focus did not reach \"Prova Ancora\"")
                player.pump(0.3)
                check_focus(start, None, "Prova Ancora")
                speech.append("Prova Ancora push button.")
                focused = "Prova Ancora"
                wanted.discard("find")
                break

            if towards is None:
                fault(f"a hint came from the wrong box or is no hint: {said!r} {said.description!r}")
                return
            steer.hinted(pick, towards)
            wanted.discard("right" if towards > 0 else "left")

            # The covers come back as the pick's pauses end, and the focus with them.
            target = f"Numero {nearest_cover(pick, remaining, towards)}"
            if target == focused:
                # A number key picks without moving the focus: where it already
                # stands on the right cover, nothing moves and nothing is said.
                player.pump(max(0.0, pressed + facts.pick_seconds + 0.4 - time.monotonic()))
                moves = player.focus_moves(start)
                if moves:
                    fault(f"the focus moved {[h.name for h in moves]} though it stood on {target!r}")
                continue
            index, _ = player.wait_for(lambda h: player.is_focus(h) and h.name.startswith("Numero"),
                                       8, since=start)
            if index is None:
                fault(f"the covers never took the focus back after the pick of {pick}")
                return
            player.pump(0.3)
            check_focus(start, None, target)
            speech.append(f"{target} push button.")
            focused = target

        # "Prova Ancora" by Enter: a new prize, the focus back where the child was.
        if before_key:
            before_key()
        start, _ = player.press("Return")
        index, _ = player.wait_for(lambda h: player.is_focus(h) and h.name.startswith("Numero"), 5,
                                   since=start)
        player.pump(0.3)
        if index is None:
            fault("after \"Prova Ancora\" no cover took the focus")
        else:
            check_focus(start, None, f"Numero {pick}")
            speech.append(f"Numero {pick} push button.")
            focused = f"Numero {pick}"
        quiet = [h for h in player.heard[start:] if player.is_announcement(h)]
        if quiet:
            fault(f"\"Prova Ancora\" was followed by announcements: {quiet}")

    if wanted:
        fault(f"never heard: {sorted(wanted)}")
    silent = [h for h in player.heard if h.role == "notification" and not h.name
              and h.kind == "object:state-changed:showing" and h.detail == 1]
    if silent:
        fault(f"an empty box was shown to assistive technology: {silent}")
