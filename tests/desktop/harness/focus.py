"""Where the focus belongs when a child plays with switches, cover by
cover: the rules of the game's scan, as the desktop tests check them; and
where a hunt played so goes next, steered by its hints (prize_side, Steer)."""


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


def prize_side(said, facts):
    """What a pick's words tell, read with the box they show in: +1 the
    prize lies to the right, -1 to the left, 0 a verdict; None where they
    are no hint's words or show in another hint's box."""
    if said.description == facts.verdict_description:
        return 0
    words, towards = {facts.hint_right_description: (facts.hints_right, 1),
                      facts.hint_left_description: (facts.hints_left, -1)}.get(said.description, ((), None))
    return towards if said.name in words else None


class Steer:
    """Where the prize can still lie in a hunt, as its hints have said:
    from `low` to `high`. The next pick is the middle cover, whose hint
    halves what is left."""

    def __init__(self, count):
        self.low, self.high = 1, count

    def next(self):
        return (self.low + self.high) // 2

    def could_hide(self, n):
        return self.low <= n <= self.high

    def hinted(self, n, towards):
        """A miss on cover n whose hint pointed `towards` (+1 right, -1 left)."""
        if towards > 0:
            self.low = n + 1
        else:
            self.high = n - 1

    def led_nowhere(self):
        return self.low > self.high
