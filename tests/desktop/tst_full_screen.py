#!/usr/bin/python3
"""The real game in full screen on a 1920 x 1080 screen with a window manager,
seen through AT-SPI as a screen reader sees it.

Started with --fullscreen, the window fills the screen and the covers are
large: at least 120 pixels wide, their row across most of the screen. In a
miss each way the bird, seen in screenshots, flies towards the side the hint
points to, while the hint word's pixels never change. A mouse click where a
cover is seen opens it. F11, in the middle of that
pick's pause, gives back the window at its one size with the covers at
their window size; F11 and Esc switch once more, and the window closes
cleanly.

    tst_full_screen.py GAME_BINARY
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.facts import needed  # noqa: E402
from harness.game import Game  # noqa: E402
from harness.screen import Screen  # noqa: E402
from harness.session import Session  # noqa: E402

SCREEN = (1920, 1080)
LOOKS = (0.1, 0.5, 0.9, 1.3, 1.7)  # s after a key, while its pick shows
STEP = 3  # screenshots are searched for the bird every third pixel


def wait_until(test, timeout, what):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        value = test()
        if value:
            return value
        time.sleep(0.05)
    raise RuntimeError(f"{what} within {timeout} s")


def bird_in(rows):
    """The bird's feathers, blue, in a screenshot searched every STEP
    pixels: their bounding box (left, right, top, bottom) in pixels, or None."""
    xs = [x * STEP for row in rows for x, (r, g, b) in enumerate(row)
          if b > 140 and b - r > 80 and 80 < g < 190]
    return (min(xs), max(xs)) if len(xs) > 20 else None


def main():
    binary, = script.arguments("GAME_BINARY")
    facts = needed()
    window_size = facts.window_size
    cover_1, cover_9 = facts.cover(1), facts.cover(facts.cover_count)

    def check(condition, fault):
        if not condition:
            script.fault(fault)
        return condition

    with Session(accessibility=True, screen="%dx%dx24" % SCREEN) as session:
        session.start_window_manager()
        game = Game(session, binary, ["--fullscreen", "--no-voice"], wait=False)
        import pyatspi  # after the session: it connects on import

        window = game.wait_for_window()
        wait_until(lambda: session.window_geometry(window)[:2] == SCREEN, 20,
                   "the window never filled the screen")

        def app():
            desktop = pyatspi.Registry.getDesktop(0)
            for i in range(desktop.childCount):
                child = desktop.getChildAtIndex(i)
                if child is not None and child.name == "trova-la-vilp":
                    return child
            return None

        def find(name):
            found = wait_until(app, 20, "the game never showed on the accessibility bus")
            return pyatspi.findDescendant(found, lambda o: o.name == name)

        def extents(name):
            """Where a screen reader says the object is: x, y, width, height."""
            box = find(name).queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return box.x, box.y, box.width, box.height

        def window_extents():
            """The window's own area, without the window manager's frame."""
            frame = wait_until(app, 20, "the game left the accessibility bus").getChildAtIndex(0)
            box = frame.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return box.x, box.y, box.width, box.height

        def showing(name):
            found = find(name)
            return found is not None and found.getState().contains(pyatspi.STATE_SHOWING)

        def box_showing(description):
            """A text box, known by where it stands, if it shows: its extents."""
            found = pyatspi.findDescendant(wait_until(app, 20, "the game left the accessibility bus"),
                                           lambda o: o.description == description)
            if found is None or not found.getState().contains(pyatspi.STATE_SHOWING):
                return None
            box = found.queryComponent().getExtents(pyatspi.DESKTOP_COORDS)
            return box.x, box.y, box.width, box.height

        # The covers laid out at the board's full-screen scale.
        wait_until(lambda: extents("Numero 1")[2] > 100, 20, "the covers never grew")
        first, last = extents("Numero 1"), extents(f"Numero {facts.cover_count}")
        print("full screen: cover 1 at", first, "cover 9 at", last)
        check(first[2] >= 120 and first[3] >= 120, f"cover 1 is only {first[2]} x {first[3]} pixels")
        row = last[0] + last[2] - first[0]
        check(row >= 0.7 * SCREEN[0], f"the row of covers spans only {row} of {SCREEN[0]} pixels")
        # The board is centred: its margins, less the board's own edges
        # beside the row of covers, scaled, match.
        scale = SCREEN[1] / window_size[1]
        left_margin = first[0] - cover_1[0] * scale
        right_margin = SCREEN[0] - (last[0] + last[2]) - (window_size[0] - cover_9[0] - cover_9[2]) * scale
        check(abs(left_margin - right_margin) <= 2, f"the board is not centred: {left_margin} | {right_margin}")

        # A miss each way: the bird flies towards the hint's side, behind
        # the hint word, whose pixels never change.
        screen = Screen(session.env["DISPLAY"])
        session.focus_window(window)
        band = (0, 0, SCREEN[0], extents("Numero 1")[1] - 10)  # above the covers
        # Each hunt is steered by its hints until both sides have been seen,
        # then played to its find, and "Prova Ancora" leaves nine covers.
        boxes = (facts.hint_right_description, facts.hint_left_description, facts.verdict_description)
        low, high, sides = 1, facts.cover_count, set()
        for _ in range(20):
            if "right" not in sides and low < high:
                pick = low
            elif "left" not in sides and low < high:
                pick = high
            else:
                pick = (low + high) // 2
            pressed = time.monotonic()
            session.key(str(pick))
            hint = wait_until(lambda: next((h for h in boxes if box_showing(h)), None), 3,
                              f"pressing {pick} showed no hint or verdict")
            if hint == facts.verdict_description:
                session.key("Return")
                time.sleep(0.5)
                low, high = 1, facts.cover_count
                if sides == {"right", "left"}:
                    break
                continue
            side = "right" if hint == facts.hint_right_description else "left"
            box = box_showing(hint)
            birds, words = [], []
            for look in LOOKS:
                time.sleep(max(0.0, pressed + look - time.monotonic()))
                birds.append(bird_in(screen.region(window, *band, step=STEP)))
                words.append(screen.raw(window, *box)[0])
            time.sleep(max(0.0, pressed + facts.pick_seconds + 0.3 - time.monotonic()))
            if side == "right":
                low = pick + 1
            else:
                high = pick - 1
            if side in sides:
                continue
            sides.add(side)
            print(f"{pick}: hint to the {side}, the bird's trailing edge at",
                  [None if b is None else b[0 if side == "right" else 1] for b in birds])
            seen = [b for b in birds if b is not None]
            trailing = [b[0] if side == "right" else b[1] for b in seen]
            towards = 1 if side == "right" else -1
            check(len(seen) >= 3 and (trailing[-1] - trailing[0]) * towards > 150
                  and all((b - a) * towards > -12 * STEP for a, b in zip(trailing, trailing[1:])),
                  f"after {pick} the bird did not fly {side}: {birds}")
            check(all(w == words[0] for w in words), f"after {pick} the hint word's pixels changed")
        check(sides == {"right", "left"}, f"no miss to each side: {sides}")
        screen.close()

        # A click where cover 5 is seen opens it.
        x5, y5, w5, h5 = extents("Numero 5")
        session.run(["xdotool", "mousemove", "--sync", str(x5 + w5 // 2), str(y5 + h5 // 2), "click", "1"])
        opened = True
        try:
            wait_until(lambda: not showing("Numero 5") and showing("Cercatore"), 5,
                       "cover 5 did not open")
        except RuntimeError as error:
            opened = check(False, str(error))
        if opened:
            searcher = extents("Cercatore")
            check(searcher[2] > 250, f"the searcher is only {searcher[2]} pixels wide")

        # F11 in the pick's pause: the window at its one size.
        session.focus_window(window)
        session.key("F11")
        try:
            wait_until(lambda: session.window_geometry(window)[:2] == window_size, 10,
                       "F11 did not give back the %d x %d window" % window_size)
            wait_until(lambda: extents("Numero 1")[2:] == cover_1[2:], 5,
                       "the covers did not go back to %d x %d" % cover_1[2:])
        except RuntimeError as error:
            check(False, f"{error}: {session.window_geometry(window)}, cover 1 at {extents('Numero 1')}")
        x, y, width, height = window_extents()
        cover = extents("Numero 1")
        print("window:", (x, y, width, height), "cover 1 at", cover)
        check((width, height) == window_size, f"the screen reader sees a window of {width} x {height}")
        check((cover[0] - x, cover[1] - y) == cover_1[:2],
              f"cover 1 is not at {cover_1[0]}, {cover_1[1]} in the window: {cover}")

        # Once more: F11 fills the screen, Esc leaves it.
        session.key("F11")
        try:
            wait_until(lambda: session.window_geometry(window)[:2] == SCREEN, 10, "F11 did not fill the screen")
            session.key("Escape")
            wait_until(lambda: session.window_geometry(window)[:2] == window_size, 10,
                       "Esc did not give back the %d x %d window" % window_size)
        except RuntimeError as error:
            check(False, str(error))

        code = game.quit()
        check(code == 0, f"the game ended with {code}, not 0, after its window was closed")
        if game.errors():
            print("the game wrote:", game.stderr_tail())

    script.finish("full screen on 1920 x 1080: large covers, a click opens one, F11 and Esc give back the window")


if __name__ == "__main__":
    main()
