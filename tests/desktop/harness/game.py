"""The real game in a private Session: started, its window waited for and
given the keyboard, played by number keys and watched on screen; what it
writes to standard error is kept.

    game = Game(session, binary)                  # its window mapped and drawn
    pressed, shown = game.pick(5)                 # once cover 5 takes a key
    code = game.quit()                            # as its close button does

    Game(session, binary, wait=False)             # started, nothing waited for
    Game(session, binary, wrapper=["valgrind"])   # run under another program
    Game(session, binary, wayland="socket")       # a Wayland client, no X window

Where each widget lies comes from the game's own facts (facts.py); what needs
none (starting, the keyboard, quitting) works without them, as against the
installed game.
"""

import os
import subprocess
import time

from .facts import at_hand, needed
from .screen import Screen

WINDOW = "Trova la Vilp"


def cover_probe(n):
    """A point on cover n clear of its digit and its border, in window pixels."""
    x, y, width, height = needed().cover(n)
    return x + width // 5, y + height // 2


def cover_digit(n):
    """The middle of cover n, where its digit stands, clear of its border and
    focus ring: x, y, width, height in window pixels."""
    x, y, width, height = needed().cover(n)
    digit_width, digit_height = width * 3 // 7, height * 8 // 15
    return x + (width - digit_width) // 2, y + height // 4, digit_width, digit_height


def prova_ancora_probe():
    """The middle of "Prova Ancora"'s lower half, below where the searcher's
    feet can reach: x, y, width, height in window pixels."""
    x, y, width, height = needed().prova_ancora
    probe_width = width * 4 // 7
    return x + (width - probe_width) // 2, y + height // 2, probe_width, height * 3 // 8


class Game:
    def __init__(self, session, binary, arguments=(), extra_env=None, wrapper=(), wayland=None,
                 wait=True, timeout=60):
        """Starts the game (extra_env: variables to add; wrapper: the program
        it runs under and that program's arguments; wayland: the socket of
        the Wayland compositor it is a client of, without DISPLAY). With
        wait, returns once its window is mapped, has the keyboard and is
        drawn; without, at once: a listener that must hear the game's first
        focus starts it so, and so does a test that watches the window come."""
        self.session = session
        self.wayland = wayland
        self.window = None
        self.screen = None
        self.drawn = None
        self.stderr_path = os.path.join(session.root, f"game-{time.monotonic_ns()}.err")
        env = {"QT_QPA_PLATFORM": "xcb"}
        unset = ()
        if wayland:
            env = {"QT_QPA_PLATFORM": "wayland", "WAYLAND_DISPLAY": wayland}
            unset = ("DISPLAY",)
        env.update(extra_env or {})
        with open(self.stderr_path, "wb") as stderr:
            self.process = session.spawn([*wrapper, binary, *arguments], extra_env=env, unset=unset,
                                         stderr=stderr)
        if wait:
            self.wait_until_drawn(timeout)

    # -- its window ---------------------------------------------------------

    def wait_for_window(self, timeout=60, pump=None):
        """Waits until the window is mapped; returns its id. With pump, the
        wait passes the time with pump(seconds), as a listener does."""
        if self.wayland:
            raise RuntimeError("a Wayland client has no X window to wait for")
        self.window = self.session.wait_for_window(WINDOW, timeout=timeout, pump=pump)
        return self.window

    def focus(self, pump=None):
        self.session.focus_window(self.window, pump=pump)

    def wait_until_drawn(self, timeout=60):
        """Waits until the window is mapped, gives it the keyboard, and waits
        until it is drawn."""
        self.wait_for_window(timeout)
        self.focus()
        self.screen = Screen(self.session.env["DISPLAY"])
        # Mapped is not yet drawn: the window shows black until its first
        # frame. The first cover's face is waited for where the facts say
        # where it lies; otherwise the board's corner, drawn in that frame.
        probe = cover_probe(1) if at_hand() else (4, 4)
        deadline = time.monotonic() + 20
        while self.screen.pixel(self.window, *probe) in (None, 0):
            if time.monotonic() > deadline:
                raise RuntimeError("the game's window was never drawn")
            time.sleep(0.005)
        self.drawn = time.monotonic()
        # "Prova Ancora" is hidden at start: what shows there then is the board.
        self._without_prova_ancora = self.screen.raw(self.window, *prova_ancora_probe())[0] if at_hand() else None

    def window_position(self):
        """Where the window's top left corner is on the screen."""
        return self.session.window_geometry(self.window)[2:]

    # -- playing ------------------------------------------------------------

    def cover_enabled(self, n):
        """Whether cover n can be picked: an enabled cover's digit is black,
        a disabled one's is its face greyed, far lighter on every face. Only
        for a cover not picked in this hunt: a picked one is hidden, and its
        slot shows in its place."""
        rows = self.screen.region(self.window, *cover_digit(n))
        return rows is not None and any(max(pixel) < 60 for row in rows for pixel in row)

    def prova_ancora_shown(self):
        return self.screen.raw(self.window, *prova_ancora_probe())[0] != self._without_prova_ancora

    def pick(self, n, timeout=10.0):
        """Presses number key n once cover n can be picked; returns what
        press_cover does. The covers are disabled while a pick shows, and a
        key pressed then is dropped, so a pick waits for them, not for a
        clock: on a busy machine a pick's pauses end late. After a find they
        stay disabled until "Prova Ancora", which Return presses here, as a
        child at the keyboard would. A cover that cannot be picked within
        `timeout` s ends the test: nothing after it would tell more."""
        deadline = time.monotonic() + timeout
        pressed_prova_ancora = False
        while not self.cover_enabled(n):
            if time.monotonic() > deadline:
                raise RuntimeError(f"cover {n} could not be picked within {timeout:g} s")
            if not pressed_prova_ancora and self.prova_ancora_shown():
                self.session.key("Return")
                pressed_prova_ancora = True
            time.sleep(0.01)
        return self.press_cover(n)

    def press_cover(self, n, timeout=3.0):
        """Presses number key n at once, whether or not cover n can be
        picked; returns when it was pressed and how long the cover took to
        open on screen (None if it never did)."""
        x, y = cover_probe(n)
        before = self.screen.pixel(self.window, x, y)
        pressed = time.monotonic()
        self.session.key(str(n))
        while time.monotonic() - pressed < timeout:
            if self.screen.pixel(self.window, x, y) != before:
                return pressed, time.monotonic() - pressed
            time.sleep(0.005)
        return pressed, None

    # -- what it wrote, and its end -----------------------------------------

    def errors(self):
        """The lines it wrote to standard error, blank ones left out."""
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return [line for line in f.read().splitlines() if line.strip()]

    def stderr_tail(self, last=3000):
        """The end of what it wrote to standard error, for a fault's message."""
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return f.read()[-last:]

    def wait(self, timeout):
        """Waits for the game to end; returns its exit code, or None if it
        still ran after `timeout` s, when it is ended."""
        try:
            return self.process.wait(timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            return None

    def kill(self):
        self.process.kill()
        self.process.wait()

    def close_window(self):
        """Asks the window to close, as its title bar's close button does."""
        self.session.close_window(self.window)

    def quit(self, timeout=30):
        """Closes the window as its close button does; returns the exit code.
        Not by Ctrl+Q: with accessibility on, Qt's bridge still holds that
        chord's key releases when the game ends, which the sanitizer build
        reports as a leak of Qt's (tst_wayland and the installed package's
        tests close by Ctrl+Q)."""
        self.close_window()
        code = self.process.wait(timeout)
        self.close_screen()
        return code

    def close_screen(self):
        if self.screen is not None:
            self.screen.close()
            self.screen = None
