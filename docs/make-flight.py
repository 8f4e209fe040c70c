#!/usr/bin/python3
"""Makes docs/flight.gif, the README's picture of one miss with the bird
flying towards the prize, from the game's own frames: the game runs in a
private X server (the tests' Session), a cover is picked by its key, and the
window is read from the X server every 40 ms while the pick shows. The
cover is clicked, as a child with a mouse would: no focus ring shows. The
frames go into an animated GIF, each shown for as long as it was on screen.

Needs the game built with its facts, where its covers lie (./scripts/test
builds both, or `cmake --build build --target trova-la-vilp game-facts-json`),
and ImageMagick (Debian's imagemagick package) for `convert`. The facts are
read from VILP_GAME_FACTS, or else from the build the binary is in.

    docs/make-flight.py [GAME_BINARY]     (from the repository's root)
"""

import os
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "board", "trova-la-vilp")
# The facts its build wrote beside it: build/board/trova-la-vilp, build/tests/game-facts.json.
os.environ.setdefault("VILP_GAME_FACTS", os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(binary))),
                                                      "tests", "game-facts.json"))
sys.path.insert(0, os.path.join(root, "tests", "desktop"))
from harness.facts import needed  # noqa: E402
from harness.game import Game  # noqa: E402
from harness.session import Session  # noqa: E402

STEP = 0.04       # s between frames read
SHOWN = 2.3       # s of the pick to show: the bird, then the covers coming back
COVERS = (2, 8, 3, 7, 1, 9)  # tried in turn until one misses


def middle(rectangle):
    x, y, width, height = rectangle
    return x + width // 2, y + height // 2


def bird_in(data, size, band):
    """Whether a frame shows the bird: blue feathers above the covers."""
    width = size[0]
    blue = 0
    for y in range(0, band, 3):
        for x in range(0, width, 3):
            at = 4 * (y * width + x)
            b, g, r = data[at], data[at + 1], data[at + 2]
            blue += b > 140 and b - r > 80 and 80 < g < 190
    return blue > 20


def record(game, facts):
    """The frames of one miss, as (raw pixels, when they were read)."""
    size = facts.window_size
    band = facts.cover(1)[1] - 10  # the bird flies above this, the covers start below it
    for n in COVERS:
        before = game.screen.raw(game.window, 0, 0, *size)[0]
        x, y = game.window_position()
        cover_x, cover_y = middle(facts.cover(n))
        game.session.run(["xdotool", "mousemove", "--sync", str(x + cover_x), str(y + cover_y)])
        pressed = time.monotonic()
        game.session.run(["xdotool", "click", "1"])
        frames = [(before, pressed)]
        while time.monotonic() < pressed + SHOWN:
            time.sleep(max(0.0, frames[-1][1] + STEP - time.monotonic()))
            frames.append((game.screen.raw(game.window, 0, 0, *size)[0], time.monotonic()))
        time.sleep(0.3)
        if bird_in(next(data for data, at in frames if at > pressed + 0.3), size, band):
            return frames
        # A find: "Prova Ancora" hides a new prize.
        x, y = game.window_position()
        button_x, button_y = middle(facts.prova_ancora)
        game.session.run(["xdotool", "mousemove", "--sync", str(x + button_x), str(y + button_y), "click", "1"])
        time.sleep(0.5)
    raise RuntimeError("no cover missed")


def main():
    facts = needed()
    size = facts.window_size
    out = os.path.join(root, "docs", "flight.gif")
    with Session(accessibility=False) as session:
        game = Game(session, binary)
        time.sleep(1.0)
        frames = record(game, facts)
        game.quit()
    with tempfile.TemporaryDirectory() as work:
        argv = ["convert", "-loop", "0"]
        for i, (data, at) in enumerate(frames):
            rgb = bytearray(size[0] * size[1] * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
            path = os.path.join(work, f"{i:03}.ppm")
            with open(path, "wb") as f:
                f.write(b"P6 %d %d 255\n" % size + rgb)
            shown = (frames[i + 1][1] - at) if i + 1 < len(frames) else 1.5
            argv += ["-delay", str(max(2, round(shown * 100))), path]
        argv += ["-layers", "Optimize", out]
        subprocess.run(argv, check=True)
    print(f"{out}: {len(frames)} frames, {os.path.getsize(out)} bytes")


if __name__ == "__main__":
    main()
