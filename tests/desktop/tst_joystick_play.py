#!/usr/bin/python3
"""The real game played with switches on joystick and gamepad buttons
alone, no key pressed: a whole hunt in each way of scanning, steered by its
hints to a find and through "Prova Ancora", seen through AT-SPI on a real X
server with a window manager, as tst_switch_play.py and tst_one_switch.py
play it with keys, and checked by their own hunts.

    tst_joystick_play.py GAME_BINARY PAD_GAME --two-switch
    tst_joystick_play.py GAME_BINARY PAD_GAME --one-switch
    tst_joystick_play.py GAME_BINARY PAD_GAME --hold

PAD_GAME is the game built beside SDL virtual joysticks
(tests/virtual_pad_game.cpp), which this script plugs in, moves and pulls
out through a FIFO the game reads: no real device is made, and none is
read, since the game watches /dev/input only for real ones.

Two switches (--two-switch): a gamepad plugged in before the game starts
steps by its A and picks by its B from the first press; its buttons 0 and
1, a plain joystick's switches, do nothing. From the second press a plain
joystick is plugged in, and its first press is sent with it; from then on
the presses take turns on the two devices, its buttons 0 and 1 stepping
and picking as the gamepad's A and B do.

One switch (--one-switch --switch-buttons 5): a gamepad plugged in
mid-game; only its button 5 presses, and its A, its B and its buttons 0
and 1, pressed while the focus stands on a cover, pick nothing. The hunt is
tst_one_switch.py's, each press doubled as by a trembling hand.

Held to scan (--hold, as tst_switch_play.py times it): a joystick plugged
in mid-game, held by its buttons 0 and 1 in turns through the hunt, the
hold let go behind another window among them, once the game has heard that
window took the keyboard (a button's release, unlike a key's, reaches the
game wherever the keyboard is). After the find it is held again and pulled
out before the first step: that is a release, so nothing steps and nothing
is picked, and the game runs on; a joystick plugged in after it holds the
focus on to the next cover and picks it.
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.facts import needed  # noqa: E402
from harness.focus import ahead  # noqa: E402
from harness.session import Session  # noqa: E402
import tst_one_switch  # noqa: E402
import tst_switch_play  # noqa: E402

GAMEPAD_A, GAMEPAD_B = 3, 2   # where tests/virtual_pads.h's gamepad has them
NAMED = 5                     # --switch-buttons, in one-switch play
ONE_SWITCH_STEP = 1.0         # s: as tst_one_switch.py's scan seen through AT-SPI
AFTER_WRONG_BUTTONS = 1.5     # s watched after buttons that are no switch
BEHIND = 0.5                  # s for the game to hear another window took the keyboard


class Pads:
    """The game's virtual joysticks, moved by commands, one a line, on a
    FIFO of the session's that the game reads (VILP_VIRTUAL_PADS)."""

    def __init__(self, session):
        self.path = os.path.join(session.root, "virtual-pads")
        os.mkfifo(self.path)
        # Held open for reading too: a command written before the game has
        # opened its end waits in the FIFO instead of blocking the test.
        self._fd = os.open(self.path, os.O_RDWR | os.O_CLOEXEC)
        self.env = {"VILP_VIRTUAL_PADS": self.path}

    def send(self, *commands):
        os.write(self._fd, "".join(f"{c}\n" for c in commands).encode())

    def close(self):
        os.close(self._fd)


class PadSwitches:
    """The session as Hunt and Scan press switches on it, the switches
    wired to buttons instead of keys: key(), key_down() and key_up() move the
    button a switch's key name is wired to, (device, button), and a name
    wired to nothing is refused, so no key ever reaches the game. Anything
    else is the session's own."""

    def __init__(self, session, pads):
        self._session = session
        self.pads = pads
        self.wiring = {}
        self.presses = {}  # device: the switches pressed on it

    def __getattr__(self, name):
        return getattr(self._session, name)

    def open_window(self, name, pump=None):
        """Another program's window comes to the front, as the session's
        open_window() brings it, and the game has heard of it: a key let go
        after it goes to that window, but a button's release reaches the
        game wherever the keyboard is, and finds it still the active window
        until its X connection has told it otherwise."""
        found = self._session.open_window(name, pump=pump)
        (pump or time.sleep)(BEHIND)
        return found

    def _button(self, key):
        if key not in self.wiring:
            raise RuntimeError(f"the switch {key!r} is wired to no button, and no key is pressed here")
        return self.wiring[key]

    def key(self, *keys):
        for key in keys:
            self.key_down(key)
            self.key_up(key)

    def key_down(self, key):
        device, button = self._button(key)
        self.presses[device] = self.presses.get(device, 0) + 1
        self.pads.send(f"down {button} {device}")

    def key_up(self, key):
        device, button = self._button(key)
        self.pads.send(f"up {button} {device}")


def press_nothing(player, pads, device, buttons, what, hunt=None):
    """Presses `buttons` of `device` once each: none may pick a cover or
    have anything said; in a hunt where nothing moves by itself (`hunt`),
    none may move the focus either."""
    start = len(player.heard)
    for button in buttons:
        pads.send(f"down {button} {device}", f"up {button} {device}")
    if hunt:
        hunt.still(AFTER_WRONG_BUTTONS, f"after {what} (buttons {list(buttons)})")
        return
    player.pump(AFTER_WRONG_BUTTONS)
    hidden, told = player.hidden_covers(start), player.announcements(start)
    if hidden or told:
        script.fault(f"{what} (buttons {list(buttons)}) hid {hidden} and said {[h.name for h in told]}")


def game_alive(player, when):
    if player.game.process.poll() is not None:
        script.fault(f"the game ended with {player.game.process.returncode} {when}")
        return False
    return True


def two_switch(session, pads, player, switches, facts):
    gamepad = {"space": (1, GAMEPAD_A), "Return": (1, GAMEPAD_B)}
    joystick = {"space": (2, 0), "Return": (2, 1)}
    if not any("gamepad 1 attached before the game opened its joysticks" in line for line in player.game.errors()):
        script.fault("the gamepad was not plugged in before the game opened its joysticks")
    hunt = tst_switch_play.Hunt(player, "--two-switch", facts)
    # A plain joystick's switches, but neither the gamepad's A nor its B.
    press_nothing(player, pads, 1, (0, 1), "the gamepad's buttons that are neither A nor B", hunt)
    presses = 0

    def before_press():
        nonlocal presses
        presses += 1
        if presses == 2:
            # Plugged in mid-game, and pressed in the same breath.
            pads.send("attach joystick 2")
        switches.wiring = gamepad if presses % 2 else joystick

    hunt.before_press = before_press
    hunt.play()
    return f"the gamepad pressed {switches.presses.get(1, 0)} times, the joystick {switches.presses.get(2, 0)}"


def one_switch(session, pads, player, switches, facts):
    pads.send("attach gamepad 1")
    switches.wiring = {"space": (1, NAMED)}
    press_nothing(player, pads, 1, (GAMEPAD_A, GAMEPAD_B, 0, 1), f"with --switch-buttons {NAMED}, other buttons")
    scan = tst_one_switch.Scan(player, ONE_SWITCH_STEP, facts)
    scan.hunt()
    return f"button {NAMED} pressed {switches.presses.get(1, 0)} times"


def hold(session, pads, player, switches, facts):
    pads.send("attach joystick 1")
    holds = 0

    def before_press():
        nonlocal holds
        holds += 1
        switches.wiring = {"space": (1, holds % 2)}

    hunt = tst_switch_play.Hunt(player, "--hold", facts, before_press=before_press)
    hunt.play()
    if script.faults or not game_alive(player, "during the hunt"):
        return None
    # Pulled out mid-hold, before the first step: a release. Were it not,
    # the switch would stay down and the focus would step on.
    pads.send("down 0 1")
    player.pump(tst_switch_play.HOLD / 2)
    pads.send("detach 1")
    hunt.still(tst_switch_play.HOLD + tst_switch_play.STEP + 0.5,
               "after the joystick was pulled out mid-hold, before the first step")
    if not game_alive(player, "once its joystick was pulled out mid-hold"):
        return None
    # A joystick plugged in after it holds the focus to the next cover and picks it.
    pads.send("attach joystick 2")
    hunt.before_press = lambda: switches.wiring.update(space=(2, 0))
    target = f"Numero {ahead(int(hunt.focus.split()[1]), hunt.picked, facts.cover_count)}"
    _, _, said = hunt.hold_to(target)
    if said is not None:
        print(f"the joystick plugged in later picked {target}: {said.name!r}")
    return f"held {holds} times through the hunt; each step after {hunt.held_steps} s"


WAYS = {
    "--two-switch": (["--two-switch"], two_switch),
    "--one-switch": ([*tst_one_switch.scanning(ONE_SWITCH_STEP), "--switch-buttons", str(NAMED)], one_switch),
    "--hold": (tst_switch_play.ARGUMENTS["--hold"], hold),
}


def play(pad_game, way):
    facts = needed()
    arguments, playing_way = WAYS[way]
    with Session() as session:
        session.start_window_manager()
        pads = Pads(session)
        try:
            if way == "--two-switch":
                # Plugged in before the game starts, as a child's gamepad stays.
                pads.send("attach gamepad 1")
            from harness import player as playing  # after the session: pyatspi connects on import
            player = playing.Player(session, pad_game, arguments=arguments, extra_env=pads.env)
            try:
                switches = PadSwitches(session, pads)
                # Every switch the hunts press goes to a button.
                player.session = switches
                done = playing_way(session, pads, player, switches, facts)
                if done:
                    print(done)
                code = player.game.quit()
            finally:
                player.close()
        finally:
            pads.close()
        if code != 0:
            script.fault(f"the game ended with {code}, not 0, after its window was closed")
        print("the game wrote:", player.game.stderr_tail())


def main():
    _, pad_game, way = script.arguments("GAME_BINARY", "PAD_GAME", options=tuple(WAYS))
    if way is None:
        sys.exit(f"usage: {os.path.basename(sys.argv[0])} GAME_BINARY PAD_GAME {' | '.join(WAYS)}")
    play(pad_game, way)
    done = {
        "--two-switch": "two switches on buttons: a gamepad plugged in before the start stepped by A and picked "
                        "by B, a joystick plugged in mid-game by its buttons 0 and 1, both at once",
        "--one-switch": "one switch on a named button: it picked the cover in focus, and no other button did",
        "--hold": "held to scan on buttons: a whole hunt, a joystick pulled out mid-hold let go and picked "
                  "nothing, and one plugged in later held and picked",
    }
    script.finish(done[way])


if __name__ == "__main__":
    main()
