#!/usr/bin/python3
"""The adult's setup window and the child's entry it makes, on a real X
server with a window manager and Orca running, by keys alone:

1. `--setup`: the child's name typed, "Niccolò"; two switches chosen in
   "Come gioca"; "Premi il sensore 1" and "2" each catching its key, 1 and
   2; the child lock ticked; "Salva" pressed. Orca names each control as the
   focus reaches it, in order.
2. The entry is found in the session's private applications folder
   ($XDG_DATA_HOME/applications), its name and Exec line as the window
   showed them, and launched as GNOME launches it, by `gio launch`.
3. A whole hunt is played with keys 1 and 2 alone, as in tst_switch_play.py.
4. Locked: Esc, F11, Ctrl+Q and the window manager's close leave the game
   running and its window as it was; Ctrl+Shift+Q held for less than two
   seconds does nothing, and held on it ends the game.

    tst_setup.py GAME_BINARY
"""

import os
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.facts import needed  # noqa: E402
from harness.orca import start_orca  # noqa: E402
from harness.session import Session  # noqa: E402

SETUP_WINDOW = "Prepara il gioco per un bambino"
CHILD = "Niccolò"
ENTRY = "trova-la-vilp-niccolo.desktop"
# What Orca must say as the focus reaches each control, in this order.
CONTROLS = ["Nome del bambino", "Come gioca", "Tempo da tenere premuto perché conti",
            "Pressioni ripetute ignorate per", "Premi il sensore 1", "Premi il sensore 2", "Voce del gioco",
            "Schermo intero", "Blocco bambino", "Riga di comando", "Prova", "Salva"]
CHORD_SECONDS = 2.0  # the adult's chord, as board/child_lock.h holds it
EARLY = 1.2          # s the chord is held, and let go, before it counts


def game_pid(session, timeout=10):
    """The game's process, started by gio and no child of the test's."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        for pid in session._marked_pids():
            try:
                with open(f"/proc/{pid}/comm") as f:
                    if f.read().strip() == "trova-la-vilp":
                        return pid
            except OSError:
                continue
        time.sleep(0.05)
    return None


def running(pid):
    try:
        with open(f"/proc/{pid}/stat") as f:
            return f.read().rsplit(")", 1)[1].split()[0] != "Z"
    except OSError:
        return False


def heard_in_order(said, names):
    """The names Orca said in order, each in an utterance after the last's."""
    found, at = [], 0
    for name in names:
        for i in range(at, len(said)):
            if name in said[i]:
                found.append(name)
                at = i + 1
                break
        else:
            break
    return found


def make_entry(session, binary, orca):
    """Step 1: the window, by keys alone; returns the entry's path."""
    # The ò of the name on a key of its own, before the window reads the keymap.
    session.map_key("ograve")
    process = session.spawn([binary, "--setup"], extra_env={"QT_QPA_PLATFORM": "xcb"})
    window = session.wait_for_window(SETUP_WINDOW, timeout=60)
    session.focus_window(window)
    orca.catch_up(time.sleep)

    def keys(*names):
        for name in names:
            session.key(name)
            orca.catch_up(time.sleep)

    # The letters the keymap has, then the ò on its own key.
    if session._xdotool(["type", "--delay", "40", CHILD[:-1]])[0]:
        script.fault(f"xdotool could not type {CHILD[:-1]!r}")
    session.key("ograve")
    orca.catch_up(time.sleep)
    keys("Tab", "Down", "Down")          # "Come gioca": two switches
    keys("Tab", "Tab", "Tab", "space")   # past the two timings, to "Premi il sensore 1"
    keys("1")                            # caught as switch 1
    keys("Tab", "space", "2")            # "Premi il sensore 2", caught
    keys("Tab", "Tab", "Tab", "space")   # the voice, full screen, the child lock ticked
    keys("Tab", "Tab", "Tab", "space")   # the command line, "Prova", "Salva" pressed

    folder = os.path.join(session.env["XDG_DATA_HOME"], "applications")
    path = os.path.join(folder, ENTRY)
    deadline = time.monotonic() + 10
    while not os.path.exists(path) and time.monotonic() < deadline:
        time.sleep(0.05)
    session.close_window(window)
    try:
        code = process.wait(20)
    except Exception:
        script.fault("the setup window did not close when asked")
        process.kill()
        code = None
    if code not in (0, None):
        script.fault(f"the setup window ended with {code}")
    if not os.path.exists(path):
        script.fault(f"no {ENTRY} in the private applications folder: {sorted(os.listdir(folder)) if os.path.isdir(folder) else 'no folder'}")
        return None
    with open(path, encoding="utf-8") as f:
        text = f.read()
    print(f"the child's entry, {path.replace(session.root, '$SESSION')}:\n{text}")
    if f"Name=Trova la Vilp – {CHILD}\n" not in text or f"Name[it]=Trova la Vilp – {CHILD}\n" not in text:
        script.fault("the entry's name is not the child's")
    if f"Exec={os.path.realpath(binary)} --child-lock --two-switch --switch-keys 1,2\n" not in text:
        script.fault("the entry's Exec is not the game with the window's settings")
    if "X-TrovaLaVilp-Child=true\n" not in text:
        script.fault("the entry is not marked as a child's")
    return path


def check_lock(session, player, pid):
    """Step 4: what a child presses leaves the game as it was; the chord held
    its time ends it."""
    window = player.game.window
    geometry = session.window_geometry(window)
    for key in ("Escape", "F11", "ctrl+q"):
        session.key(key)
        player.pump(1.0)
        if not running(pid):
            script.fault(f"{key} ended the locked game")
            return
        if session.window_geometry(window) != geometry:
            script.fault(f"{key} changed the locked game's window: {geometry} became {session.window_geometry(window)}")
    session.close_window(window)
    player.pump(1.0)
    if not running(pid):
        script.fault("the window manager's close ended the locked game")
        return
    print("Esc, F11, Ctrl+Q and the window manager's close left the locked game running")

    chord = ("Control_L", "Shift_L", "q")
    for key in chord:
        session.key_down(key)
    player.pump(EARLY)
    for key in reversed(chord):
        session.key_up(key)
    player.pump(CHORD_SECONDS + 0.5)
    if not running(pid):
        script.fault(f"the chord held {EARLY:g} s ended the game")
        return
    down = time.monotonic()
    for key in chord:
        session.key_down(key)
    try:
        while running(pid) and time.monotonic() < down + CHORD_SECONDS + 5:
            player.pump(0.02)
    finally:
        for key in reversed(chord):
            session.key_up(key)
    ended = time.monotonic() - down
    if running(pid):
        script.fault(f"the chord held {ended:.1f} s did not end the game")
    elif ended < CHORD_SECONDS - 0.05:
        script.fault(f"the chord ended the game after {ended:.2f} s, before its {CHORD_SECONDS:g} s")
    else:
        print(f"Ctrl+Shift+Q held ended the game after {ended:.2f} s")


def main():
    (binary,) = script.arguments("GAME_BINARY")
    facts = needed()
    with Session(screen_reader=True) as session:
        session.start_window_manager()
        orca = start_orca(session)
        try:
            path = make_entry(session, binary, orca)
            if path:
                from harness import player as playing  # after the session: pyatspi connects on import
                from tst_switch_play import Hunt
                player = playing.Player(session, "gio", arguments=["launch", path])
                try:
                    pid = game_pid(session)
                    if pid is None:
                        script.fault("gio launch started no game")
                    else:
                        hunt = Hunt(player, "--keys", facts, before_press=lambda: orca.catch_up(player.pump))
                        hunt.play()
                        check_lock(session, player, pid)
                finally:
                    player.close()
            orca.catch_up(time.sleep)
        finally:
            orca.end()
        said = orca.said()
        print("Orca said:", " | ".join(said))
        heard = heard_in_order(said, CONTROLS)
        if heard != CONTROLS:
            script.fault(f"Orca named {heard} in order, and then not {CONTROLS[len(heard)]!r}")
    script.finish("made Niccolò's entry by keys with Orca naming each control, launched it with gio, played a "
                  "hunt on 1 and 2, and the lock held until the chord")


if __name__ == "__main__":
    main()
