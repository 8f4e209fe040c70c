#!/usr/bin/python3
"""Makes docs/flight.gif, the README's picture of one miss with the bird
flying towards the prize, from the game's own frames: the game runs in a
private X server (the tests' Session), a cover is picked by its key, and the
window is read from the X server every 40 ms while the pick shows. The
cover is clicked, as a child with a mouse would: no focus ring shows. The
frames go into an animated GIF, each shown for as long as it was on screen.

Needs the game built (./scripts/test or ./scripts/play builds it) and
ImageMagick (Debian's imagemagick package) for `convert`.

    docs/make-flight.py [GAME_BINARY]     (from the repository's root)
"""

import os
import subprocess
import sys
import tempfile
import time

root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
sys.path.insert(0, os.path.join(root, "tests", "desktop"))
from session import Session  # noqa: E402
from voice_stack import Game  # noqa: E402

SIZE = (519, 387)
STEP = 0.04       # s between frames read
SHOWN = 2.3       # s of the pick to show: the bird, then the covers coming back
COVERS = (2, 8, 3, 7, 1, 9)  # tried in turn until one misses
BIRD_BAND = 150              # window pixels: the bird flies above this


def bird_in(data):
    """Whether a frame shows the bird: blue feathers above the covers."""
    width = SIZE[0]
    blue = 0
    for y in range(0, BIRD_BAND, 3):
        for x in range(0, width, 3):
            at = 4 * (y * width + x)
            b, g, r = data[at], data[at + 1], data[at + 2]
            blue += b > 140 and b - r > 80 and 80 < g < 190
    return blue > 20


def record(game):
    """The frames of one miss, as (raw pixels, when they were read)."""
    for n in COVERS:
        before = game.screen.raw(game.window, 0, 0, *SIZE)[0]
        x, y = game.window_position()
        game.session.run(["xdotool", "mousemove", "--sync", str(x + (120 + 840 * (n - 1) + 367) // 15),
                          str(y + (2400 + 367) // 15)])
        pressed = time.monotonic()
        game.session.run(["xdotool", "click", "1"])
        frames = [(before, pressed)]
        while time.monotonic() < pressed + SHOWN:
            time.sleep(max(0.0, frames[-1][1] + STEP - time.monotonic()))
            frames.append((game.screen.raw(game.window, 0, 0, *SIZE)[0], time.monotonic()))
        time.sleep(0.3)
        if bird_in(next(data for data, at in frames if at > pressed + 0.3)):
            return frames
        # A find: "Prova Ancora" hides a new prize.
        x, y = game.window_position()
        game.session.run(["xdotool", "mousemove", "--sync", str(x + (3045 + 847) // 15),
                          str(y + (5160 + 247) // 15), "click", "1"])
        time.sleep(0.5)
    raise RuntimeError("no cover missed")


def main():
    binary = sys.argv[1] if len(sys.argv) > 1 else os.path.join(root, "build", "board", "trova-la-vilp")
    out = os.path.join(root, "docs", "flight.gif")
    with Session(accessibility=False) as session:
        game = Game(session, binary)
        time.sleep(1.0)
        frames = record(game)
        game.quit()
    with tempfile.TemporaryDirectory() as work:
        argv = ["convert", "-loop", "0"]
        for i, (data, at) in enumerate(frames):
            rgb = bytearray(SIZE[0] * SIZE[1] * 3)
            rgb[0::3], rgb[1::3], rgb[2::3] = data[2::4], data[1::4], data[0::4]
            path = os.path.join(work, f"{i:03}.ppm")
            with open(path, "wb") as f:
                f.write(b"P6 %d %d 255\n" % SIZE + rgb)
            shown = (frames[i + 1][1] - at) if i + 1 < len(frames) else 1.5
            argv += ["-delay", str(max(2, round(shown * 100))), path]
        argv += ["-layers", "Optimize", out]
        subprocess.run(argv, check=True)
    print(f"{out}: {len(frames)} frames, {os.path.getsize(out)} bytes")


if __name__ == "__main__":
    main()
