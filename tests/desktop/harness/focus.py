"""Where the focus belongs when a child plays with switches, cover by
cover: the rules of the game's scan, as the desktop tests check them."""


def ahead(n, picked, count):
    """The cover the scan comes to after cover n: the next one that can be
    picked, 1 to `count` and round again."""
    for i in range(1, count + 1):
        candidate = (n + i - 1) % count + 1
        if candidate not in picked:
            return candidate
    return None


def beside(n, picked, towards, count):
    """Where the board puts the focus once a miss's pause ends: the nearest
    cover that can be picked on the hint's side (towards: +1 right, -1 left),
    or on either side, the right-hand one first, where that side has none."""
    remaining = [c for c in range(1, count + 1) if c not in picked]
    side = [c for c in remaining if (c - n) * towards > 0]
    return min(side or remaining, key=lambda c: (abs(c - n), c < n))
