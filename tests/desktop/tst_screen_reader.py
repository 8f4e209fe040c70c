#!/usr/bin/python3
"""The real game, played by keys with the Orca screen reader running, heard
both through AT-SPI directly and in what Orca says.

Through AT-SPI: each hint and verdict is announced within half a second of
the key, the focus is never reported on a greyed cover, and it lands next to
the pick on the side the hint points to, on "Prova Ancora" after a find, and back on the pick after that.
From Orca: every one of those words and focus moves is spoken, in order, and
no cover is ever spoken as greyed. Orca runs with its speech on but finds no
speech service (it cannot start speech-dispatcher), so its log records every
utterance and the test needs no sound server. With its speech switched off,
a newer Orca drops notifications before its log sees them; with a real
speech service, a busy machine slows Orca down by seconds.

    tst_screen_reader.py GAME_BINARY
"""

import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from session import Session  # noqa: E402

ORCA_CATCHES_UP = 15  # s Orca may take after the last key to have said everything
ORCA_WAITS_FOR_ANOTHER = 120  # s a test waits for another test's Orca to end


class OrcaElsewhere(RuntimeError):
    """Orca would not start: it runs once a user, machine-wide, and another
    test's Orca of the same user was running."""


def start_orca(session):
    log = os.path.join(session.root, "orca.log")
    errors = os.path.join(session.root, "orca.err")
    orca = session.spawn(["orca", "--debug-file", log, "--disable", "braille",
                          "--disable", "main-window", "--disable", "splash-window"],
                         stdout=open(errors, "w"), stderr=subprocess.STDOUT,
                         # The command speech-dispatcher's client starts it with.
                         extra_env={"SPEECHD_CMD": "/bin/false"})
    return orca, log, errors


# What the test needs Orca to hear: focus moves, and boxes as they show.
ORCA_EVENTS = {"Object:StateChanged:Focused", "Object:StateChanged:Showing"}


def orca_listens(orca):
    """The events Orca has asked the accessibility registry to send it."""
    from gi.repository import Gio, GLib

    def call(bus, name, path, interface, method, args=None):
        return bus.call_sync(name, path, interface, method, args, None, Gio.DBusCallFlags.NONE, 5000,
                             None).unpack()

    session_bus = Gio.DBusConnection.new_for_address_sync(
        os.environ["DBUS_SESSION_BUS_ADDRESS"], Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT
        | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION, None, None)
    try:
        address = call(session_bus, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus", "GetAddress")[0]
    finally:
        session_bus.close_sync(None)
    bus = Gio.DBusConnection.new_for_address_sync(
        address, Gio.DBusConnectionFlags.AUTHENTICATION_CLIENT | Gio.DBusConnectionFlags.MESSAGE_BUS_CONNECTION,
        None, None)
    try:
        events = set()
        for name, event in call(bus, "org.a11y.atspi.Registry", "/org/a11y/atspi/registry",
                                "org.a11y.atspi.Registry", "GetRegisteredEvents")[0]:
            try:
                pid = call(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                           "GetConnectionUnixProcessID", GLib.Variant("(s)", (name,)))[0]
            except GLib.Error:  # gone meanwhile
                continue
            if pid == orca.pid:
                events.add(event)
        return events
    finally:
        bus.close_sync(None)


def wait_for_orca(orca, log, errors, timeout=60):
    # Orca is ready once it listens for what the game sends: it asks the
    # accessibility registry for those events, whatever it writes in its log
    # meanwhile (which changes from one Orca to the next).
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if ORCA_EVENTS <= orca_listens(orca):
            return
        if orca.poll() is not None:
            if "already running" in open(errors, errors="replace").read():
                raise OrcaElsewhere()
            break
        time.sleep(0.2)
    seen = open(log, errors="replace").read()[-3000:] if os.path.exists(log) else "(no log)"
    raise RuntimeError(f"Orca did not start: {open(errors).read()[-2000:]}\n{seen}")


def orca_said(log):
    """Everything Orca spoke, in order."""
    # One line each, the text quoted, then the voice: "{...}" straight after
    # it, or after a space, or after " voice=NAME".
    text = open(log, errors="replace").read()
    return re.findall(r"SPEECH OUTPUT: '(.*)'(?: ?voice=\S+)? ?(?:\{.*\})?\s*$", text, re.M)


def check_orca(said, expected):
    # Orcas differ in how they split and word what they say: one says
    # "notification A DESTRA." then "Suggerimento a destra.", another
    # "notification" then "A DESTRA Suggerimento a destra"; one names a
    # button's role "push button", another "button". So the expected phrases
    # are looked for, in order, in everything said run together, without the
    # full stop Orca adds to a sentence unless it already ends in one of its
    # own marks ("BRAVO!!", "DI PIU'").
    def plain(utterance):
        return utterance.strip().rstrip(".").replace(" push button", " button")

    spoken = " ".join(plain(u) for u in said)
    faults = []
    position = 0
    for utterance in expected:
        found = spoken.find(plain(utterance), position)
        if found < 0:
            faults.append(f"Orca never said {utterance!r} (after ...{spoken[max(0, position - 80):position]!r})")
        else:
            position = found + len(plain(utterance))
    # Each hint and verdict once: a box that was told its new words while
    # hidden is not spoken until it shows.
    notifications = sum(1 for u in expected if u.startswith("notification"))
    if spoken.count("notification") != notifications:
        faults.append(f"Orca said \"notification\" {spoken.count('notification')} times, "
                      f"for {notifications} hints and verdicts")
    greyed = [u for u in said if "grayed" in u or "dimmed" in u or "unavailable" in u]
    if greyed:
        faults.append(f"Orca spoke of greyed objects: {greyed}")
    return faults


def play_once(binary):
    """One game heard by Orca and an AT-SPI listener in a fresh session;
    returns the faults the game's side showed, and those in what Orca said."""
    with Session(accessibility=True) as session:
        orca, log, errors = start_orca(session)
        game = session.start_game([binary])
        import player as playing  # after the session: pyatspi connects on import

        player = playing.Player(session)
        deadline = time.monotonic() + ORCA_WAITS_FOR_ANOTHER
        while True:
            try:
                wait_for_orca(orca, log, errors)
                break
            except OrcaElsewhere:
                if time.monotonic() > deadline:
                    raise
                print("Another Orca of this user runs on this machine: waiting for it to end")
                time.sleep(2)
                orca, log, errors = start_orca(session)
        player.pump(2.0)
        expected = []
        try:
            faults = playing.play_hunts(player, expected_speech=expected)
            # Closed as by the title bar's button, once the screen reader has
            # answered for every key: on a busy machine Orca can lag seconds
            # behind the game.
            deadline = time.monotonic() + ORCA_CATCHES_UP
            player.pump(1.0)
            while check_orca(orca_said(log), expected) and time.monotonic() < deadline:
                player.pump(0.2)
            session.close_window(player.window)
            code = game.wait(30)
        finally:
            player.close()
        if code != 0:
            faults.append(f"the game ended with {code}, not 0, after its window was closed")
        player.pump(1.0)
        said = orca_said(log)
        print("Orca said:", " | ".join(said))
        orca.terminate()
    return faults, check_orca(said, expected)


def main():
    if len(sys.argv) not in (2, 3) or sys.argv[2:] not in ([], ["--again"]):
        sys.exit(f"usage: {sys.argv[0]} GAME_BINARY")
    again = sys.argv[2:] == ["--again"]
    try:
        faults, orca_faults = play_once(sys.argv[1])
    except RuntimeError as error:
        # On Debian 13 the desktop has been seen, now and then, never to
        # report the first cover's focus: it is retried as Orca's silence is.
        if again:
            raise
        faults, orca_faults = [], [f"the first game could not be played: {error}"]
    if orca_faults and not faults and not again:
        # The listener heard every announcement where and when it belonged,
        # but Orca itself fell silent: Orca 48 has been seen to stop speaking
        # midway on a loaded machine. A second game in a fresh session tells
        # that from a fault of the game's, which shows in both. A fresh
        # process too: pyatspi stays bound to the bus it first connected to.
        for fault in orca_faults:
            print("first game:", fault)
        print("the screen reader or the desktop fell behind the game; playing once more in a fresh session", flush=True)
        os.execv(sys.executable, [sys.executable, os.path.abspath(__file__), sys.argv[1], "--again"])
    faults += orca_faults
    for fault in faults:
        print("FAULT:", fault)
    if faults:
        print(f"{len(faults)} fault(s)")
        sys.exit(1)
    print("Orca and AT-SPI heard every hint and verdict, and the focus went where it should")


if __name__ == "__main__":
    main()
