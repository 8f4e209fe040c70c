#!/usr/bin/python3
"""The real game played with switches the child drives, on a real X server
with a window manager: a whole hunt with the switch's keys alone, steered
by its hints to a find and through "Prova Ancora", seen through AT-SPI.

    tst_switch_play.py GAME_BINARY --two-switch   Space steps, Enter picks; heard through Orca
    tst_switch_play.py GAME_BINARY --keys         the same on a switch box's keys, 1 and 2
    tst_switch_play.py GAME_BINARY --hold         one switch held down, Space

With two switches (--two-switch; --keys adds --switch-keys 1,2) nothing
moves by itself: each press of switch 1 is one focus move to the next cover
that can be picked, 1 to 9 and round again past the picked ones, and
nothing else; switch 2 picks the cover in focus, which is then the one
cover hidden, and its hint or verdict is heard. A pick moves nothing while
it shows; then the focus comes to the cover beside it on the hint's side,
or after a find to "Prova Ancora", where it rests until switch 2 presses it
and the focus comes back to the found cover. With --keys, "1" and "2" are
only switches: they pick neither cover 1 nor cover 2. The first plays beside
Orca on a desktop whose screen reader is on, each press once Orca has said
where the focus stands: Orca must name every focus move once, in order,
with each hint and verdict.

Held to scan (--hold, with --scan-seconds 1.5 --hold-seconds 0.5): Space is
held down through the X server, which repeats it while held. The first step
comes once it has been held half a second, and then one step each 1.5 s
however often the key repeats; letting go as the focus reaches a cover
picks it. A tap shorter than the hold does nothing, and so does a hold
begun while a miss is shown, even let go once the covers are back. A hold
let go behind another window, past the X server's repeat delay, picks
nothing, and once the game is back in front the next hold steps and picks
as any other. After the find, holding and letting go presses "Prova
Ancora".
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.facts import needed  # noqa: E402
from harness.focus import Steer, ahead, beside, prize_side  # noqa: E402
from harness.orca import check_orca_on_focus, start_orca  # noqa: E402
from harness.session import Session  # noqa: E402

ARGUMENTS = {
    "--two-switch": ["--two-switch"],
    "--keys": ["--two-switch", "--switch-keys", "1,2"],
    "--hold": ["--hold-to-scan", "--scan-seconds", "1.5", "--hold-seconds", "0.5"],
}
SWITCHES = {"--two-switch": ("space", "Return"), "--keys": ("1", "2"), "--hold": ("space", "space")}
STEP = 1.5             # s: the scan's rate while held
HOLD = 0.5             # s: the hold before the first step
BEYOND_IGNORED = 0.7   # s from a press that acted to the next: past the 0.5 s a repeat is ignored for
STILL = 2.5            # s watched for nothing moving by itself
LATE = 0.6             # s a step may come after its time on a busy machine
REPEATING = 1.2        # s held before another window comes: past the X server's repeat delay (0.66 s)


def number(name):
    return int(name.split()[1])


class Hunt:
    """One hunt played by switches, what AT-SPI heard checked press by press."""

    def __init__(self, player, mode, facts, before_press=None):
        self.player = player
        self.session = player.session
        self.mode = mode
        self.facts = facts
        self.count = facts.cover_count
        self.switch1, self.switch2 = SWITCHES[mode]
        self.before_press = before_press or (lambda: None)
        self.focus = "Numero 1"
        self.picked = set()
        self.held_in_pause = False
        self.held_steps = []  # s from the key going down, or from the step before, to each step
        self.told = []  # where each hint and verdict was heard

    # -- what was heard ----------------------------------------------------

    def still(self, seconds, what):
        """Nothing moves and nothing is said for `seconds`."""
        start = len(self.player.heard)
        self.player.pump(seconds)
        moved = [h.name for h in self.player.focus_moves(start)]
        told = [h.name for h in self.player.announcements(start)]
        if moved or told:
            script.fault(f"{what}, the focus moved to {moved} and {told} was said, with no switch pressed")

    def arrive(self, move, expected):
        if move.name != expected:
            script.fault(f"the focus moved to {move.name!r}, expected {expected!r} (picked: {sorted(self.picked)})")
        if move.greyed:
            script.fault(f"the focus was reported on a greyed {move.name!r}")
        self.focus = move.name

    def placed(self, since, pressed, expected):
        """The first move since the pick began, which ends its pause: to
        `expected`, not before the pause has run."""
        limit = self.facts.pick_seconds + 5
        _, move = self.player.wait_for(self.player.is_focus, limit, since=since)
        if move is None:
            script.fault(f"no focus move within {limit:g} s of a pick; {expected!r} was expected")
            return False
        if move.at < pressed + self.facts.pick_seconds - 0.05:
            script.fault(f"the focus moved to {move.name!r} {move.at - pressed:.2f} s into a pick's pause "
                         f"of {self.facts.pick_seconds:g} s")
        self.arrive(move, expected)
        return True

    # -- two switches --------------------------------------------------------

    def step(self):
        """Switch 1 once: one focus move, at once, to the next cover."""
        self.before_press()
        start, pressed = self.player.press(self.switch1)
        _, move = self.player.wait_for(self.player.is_focus, 2, since=start)
        if move is None:
            script.fault(f"{self.switch1!r} on {self.focus} moved the focus nowhere within 2 s")
            return False
        expected = "Prova Ancora" if self.focus == "Prova Ancora" else \
            f"Numero {ahead(number(self.focus), self.picked, self.count)}"
        self.arrive(move, expected)
        self.player.pump(max(0.0, pressed + BEYOND_IGNORED - time.monotonic()))
        moves, hidden = [h.name for h in self.player.focus_moves(start)], self.player.hidden_covers(start)
        told = self.player.announcements(start)
        if len(moves) != 1 or hidden or told:
            script.fault(f"{self.switch1!r} once moved the focus to {moves}, hid {hidden} and said {told}")
        return True

    def pick(self):
        """Switch 2 on the cover in focus: returns where the events start,
        when, and the hint or verdict heard."""
        self.before_press()
        start, pressed = self.player.press(self.switch2)
        return self._heard_pick(start, pressed)

    def _heard_pick(self, start, pressed):
        index, said = self.player.wait_for(self.player.is_announcement, 3, since=start)
        if said is None:
            script.fault(f"picking {self.focus} was followed by no hint or verdict")
            return start, pressed, None
        self.told.append(index)
        print(f"{self.focus}: {said.name!r} ({said.description})")
        return start, pressed, said

    # -- held to scan ------------------------------------------------------

    def hold_to(self, target):
        """Holds the switch until the focus comes to `target`, then lets go:
        each step the next cover, the first once held HOLD s, the others a
        STEP apart, whatever the key's repeats. Returns like pick()."""
        self.before_press()
        start = len(self.player.heard)
        down = time.monotonic()
        self.session.key_down(self.switch1)
        last = None
        read = start
        deadline = down + HOLD + (self.count + 1) * STEP + 5
        try:
            while time.monotonic() < deadline:
                self.player.pump(0.005)
                moves = self.player.focus_moves(read)
                read = len(self.player.heard)
                for move in moves:
                    wanted = HOLD if last is None else STEP
                    gap = move.at - (down if last is None else last)
                    if not wanted - 0.05 <= gap <= wanted + LATE:
                        script.fault(f"held, the focus moved to {move.name!r} {gap:.2f} s after "
                                     f"{'the key went down' if last is None else 'the step before'}, not {wanted:g} s")
                    last = move.at
                    self.held_steps.append(round(gap, 2))
                    if self.focus == "Prova Ancora":
                        script.fault(f"held on \"Prova Ancora\", the focus moved to {move.name!r}")
                    else:
                        self.arrive(move, f"Numero {ahead(number(self.focus), self.picked, self.count)}")
                    if self.focus == target:
                        picked_at = len(self.player.heard)
                        pressed = time.monotonic()
                        self.session.key_up(self.switch1)
                        return self._heard_pick(picked_at, pressed)
        finally:
            self.session.key_up(self.switch1)
        script.fault(f"held for {deadline - down:.0f} s, the focus never came to {target!r}")
        return start, time.monotonic(), None

    def tap_too_short(self):
        """Down and up within the hold: nothing at all."""
        self.before_press()
        self.session.key_down(self.switch1)
        self.player.pump(0.1)
        self.session.key_up(self.switch1)
        self.still(HOLD + 1.0, "after a tap shorter than the hold")

    def let_go_behind_another_window(self):
        """Held until the first step and on, then another window comes to
        the front and the switch is let go there: nothing is picked, and
        back in front the game rests where it was."""
        self.before_press()
        start = len(self.player.heard)
        down = time.monotonic()
        self.session.key_down(self.switch1)
        try:
            _, move = self.player.wait_for(self.player.is_focus, HOLD + LATE, since=start)
            if move is None:
                script.fault(f"held {HOLD + LATE:g} s, the focus did not move")
                return
            self.arrive(move, f"Numero {ahead(number(self.focus), self.picked, self.count)}")
            # Before the second step, which is STEP after the first.
            self.player.pump(max(0.0, down + REPEATING - time.monotonic()))
            self.session.open_window("Un altro programma", pump=self.player.pump)
        finally:
            self.session.key_up(self.switch1)
        self.player.pump(0.5)
        self.player.game.focus(pump=self.player.pump)
        self.player.pump(0.5)
        moves = [h.name for h in self.player.focus_moves(start)]
        hidden, told = self.player.hidden_covers(start), self.player.announcements(start)
        if set(moves) != {self.focus} or hidden or told:
            script.fault(f"let go behind another window, the focus moved to {moves}, {hidden} were hidden "
                         f"and {told} was said")
        self.still(HOLD + 1.0, "back in front after a switch let go behind another window")

    def hold_in_pause(self, since, pressed, expected):
        """Held from a pick's pause until it has ended, then let go: the
        focus comes to `expected` and stays, and nothing is pressed."""
        self.player.pump(max(0.0, pressed + 1.0 - time.monotonic()))
        self.session.key_down(self.switch1)
        try:
            if not self.placed(since, pressed, expected):
                return False
            self.still(HOLD + 1.0, "held from a pick's pause past its end")
        finally:
            self.session.key_up(self.switch1)
        self.still(1.0, "let go after a hold begun in a pick's pause")
        return True

    def placed_after(self, since, pressed, expected):
        """The pause's end, held through once per hunt where the switch is held."""
        if self.mode == "--hold" and not self.held_in_pause:
            self.held_in_pause = True
            return self.hold_in_pause(since, pressed, expected)
        return self.placed(since, pressed, expected)

    def press_prova_ancora(self):
        """On "Prova Ancora": returns where the events start."""
        self.before_press()
        if self.mode != "--hold":
            start, _ = self.player.press(self.switch2)
            return start
        start = len(self.player.heard)
        self.session.key_down(self.switch1)
        self.player.pump(HOLD + 0.4)
        self.session.key_up(self.switch1)
        return start

    # -- the hunt ------------------------------------------------------------

    def play(self):
        facts = self.facts
        if self.mode == "--hold":
            self.tap_too_short()
            # The hunt's first hold is the one that would be lost.
            self.let_go_behind_another_window()
        else:
            self.still(STILL, "as the game starts")
        steer, attempts = Steer(self.count), 0
        while True:
            target = f"Numero {steer.next()}"
            if self.mode == "--hold":
                start, pressed, said = self.hold_to(target)
            else:
                for _ in range(2 * self.count):
                    if self.focus == target or not self.step():
                        break
                if self.focus != target:
                    script.fault(f"switch 1 never brought the focus to {target!r}")
                    return
                start, pressed, said = self.pick()
            if said is None:
                return
            attempts += 1
            n = number(target)
            self.picked.add(n)
            towards = prize_side(said, facts)
            if towards == 0:
                if said.name != facts.verdict(attempts):
                    script.fault(f"after {attempts} picks the verdict said {said.name!r}, not {facts.verdict(attempts)!r}")
                if not steer.could_hide(n):
                    script.fault(f"the prize was under {n}, where the hints said it could not be")
                if not self.placed_after(start, pressed, "Prova Ancora"):
                    return
                return self._after_find(start, n, attempts)
            if towards is None:
                script.fault(f"a hint came from the wrong box or is no hint: {said!r} {said.description!r}")
                return
            steer.hinted(n, towards)
            if not self.placed_after(start, pressed, f"Numero {beside(n, self.picked, towards, self.count)}"):
                return
            hidden = self.player.hidden_covers(start)
            if hidden != [target]:
                script.fault(f"picking {target} hid {hidden}")
            if steer.led_nowhere():
                script.fault(f"the hints led nowhere: picked {sorted(self.picked)}")
                return

    def _after_find(self, start, found, attempts):
        hidden = self.player.hidden_covers(start)
        if hidden != [f"Numero {found}"]:
            script.fault(f"the pick that found the prize hid {hidden}")
        self.still(STILL, "resting on \"Prova Ancora\"")
        start = self.press_prova_ancora()
        _, move = self.player.wait_for(self.player.is_focus, 2, since=start)
        if move is None:
            script.fault("pressing \"Prova Ancora\" moved the focus to no cover at once")
            return
        self.picked = set()
        self.arrive(move, f"Numero {found}")
        self.player.pump(0.5)
        moves = [h.name for h in self.player.focus_moves(start)]
        hidden, told = self.player.hidden_covers(start), self.player.announcements(start)
        if len(moves) != 1 or hidden or told:
            script.fault(f"\"Prova Ancora\" was followed by moves {moves}, hid {hidden} and said {told}")
        # The new hunt scans as the first did.
        if self.mode != "--hold":
            self.step()
        print(f"{attempts} picks found the prize under {found}")
        if self.held_steps:
            print(f"held, each step came after {self.held_steps} s")


def play(binary, mode):
    facts = needed()
    orca = None
    with Session(screen_reader=mode == "--two-switch") as session:
        session.start_window_manager()
        if mode == "--two-switch":
            # As on a blind child's desktop, Orca runs before the game starts.
            orca = start_orca(session)
        from harness import player as playing  # after the session: pyatspi connects on import
        try:
            player = playing.Player(session, binary, arguments=ARGUMENTS[mode])
        except BaseException:
            if orca:
                orca.end()
            raise
        try:
            before = (lambda: orca.catch_up(player.pump)) if orca else None
            hunt = Hunt(player, mode, facts, before_press=before)
            hunt.play()
            if orca:
                # What Orca holds back of its log is pushed out while the
                # game still runs: it hears the Shift only through the
                # game's window.
                orca.catch_up(player.pump)
                orca.push_log_out(session)
            code = player.game.quit()
            if orca:
                player.pump(1.0)
                orca.wait_until_idle(orca.CATCHES_UP)
                orca.end()
        finally:
            player.close()
            if orca:
                orca.end()
        if code != 0:
            script.fault(f"the game ended with {code}, not 0, after its window was closed")
        if player.game.errors():
            print("the game wrote:", player.game.stderr_tail())
        if orca:
            said = orca.said()
            print("Orca said:", " | ".join(said))
            check_orca_on_focus(said, player, hunt.told)


def main():
    binary, mode = script.arguments("GAME_BINARY", options=tuple(ARGUMENTS))
    if mode is None:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} GAME_BINARY {' | '.join(ARGUMENTS)}")
    play(binary, mode)
    done = {
        "--two-switch": "two switches: Space stepped the focus one cover at a time, Enter picked the one in "
                        "focus, and Orca named every step once",
        "--keys": "two switches on 1 and 2: each stepped or picked, and neither picked its own cover",
        "--hold": "held to scan: the focus stepped on time while Space was held, whatever its repeats, "
                  "letting go picked the cover in focus, and a hold let go behind another window was forgotten",
    }
    script.finish(done[mode])


if __name__ == "__main__":
    main()
