#!/usr/bin/python3
"""The hint bird on a real X server: it flies towards the prize's side for
the two seconds of a miss, and stays still at its place when the desktop
asks for less motion, as its settings portal says it.

    tst_bird.py GAME_BINARY

Each row starts a stand-in settings portal on the session's private bus
(settings_portal.py, a python-dbusmock template: with ReadOne, or only the
older Read), holding one of
the settings a desktop uses for it: org.freedesktop.appearance
reduced-motion, GNOME's enable-animations, KDE's AnimationDurationFactor.
It plays a miss, its first pick as soon as a child could, and watches the
bird's pixels on screen; rows that change the setting mid-game play a second
miss after the change. The game asks the portal only once its first frame
is drawn, so rows with a portal that answers late check that the answer is
followed from the first pick all the same; one that never answers asks
for nothing, and the bird flies. Then the real
portal, as a GNOME desktop runs it: xdg-desktop-portal with its GTK backend,
reading GNOME's enable-animations from dconf in the session's home, changed
there mid-game as GNOME's settings change it. The stand-in stays for what
the real backend of a release cannot say: KDE's factor, reduced-motion, and
the older and newer portal side by side on one release. Last, with the
accessibility bus on and an AT-SPI listener hearing every event the game
sends, a flying miss must send a screen reader exactly the events a still
one does: nothing for each frame.
"""

import json
import os
import re
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from harness import script  # noqa: E402
from harness.facts import needed  # noqa: E402
from harness.game import Game  # noqa: E402
from harness.session import DCONF, Session, service_file  # noqa: E402

APPEARANCE = ("org.freedesktop.appearance", "reduced-motion", "u")
GNOME = ("org.gnome.desktop.interface", "enable-animations", "b")
KDE = ("org.kde.kdeglobals.KDE", "AnimationDurationFactor", "d")

FIRST_PICK = 0.3  # s after the window is drawn: a child who presses at once
LATE_ANSWER = 0.15  # s a late portal takes to answer each question

# name, the portal (None: no portal; "read-one" or "read-only", answering
# LATE_ANSWER after each question if followed by ", late", never if by
# ", silent"), the setting
# at start (or None), its value changed before the second miss (or None),
# whether the bird flies in the first miss and in the second.
ROWS = (
    ("no portal", None, None, None, (True,)),
    ("a portal with none of the settings", "read-one", None, None, (True,)),
    ("reduced-motion 1", "read-one", (APPEARANCE, "1"), None, (False,)),
    ("reduced-motion 1, an older portal", "read-only", (APPEARANCE, "1"), None, (False,)),
    ("enable-animations false", "read-one", (GNOME, "false"), None, (False,)),
    ("enable-animations false, an older portal", "read-only", (GNOME, "false"), None, (False,)),
    ("AnimationDurationFactor 0", "read-one", (KDE, "0"), None, (False,)),
    ("AnimationDurationFactor 0, an older portal", "read-only", (KDE, "0"), None, (False,)),
    ("reduced-motion 0, then 1 mid-game", "read-one", (APPEARANCE, "0"), "1", (True, False)),
    ("enable-animations true, then false mid-game", "read-only", (GNOME, "true"), "false", (True, False)),
    ("AnimationDurationFactor 1, then 0 mid-game", "read-one", (KDE, "1"), "0", (True, False)),
    ("reduced-motion 1, then 0 mid-game", "read-only", (APPEARANCE, "1"), "0", (False, True)),
    ("reduced-motion 1, answered late", "read-one, late", (APPEARANCE, "1"), None, (False,)),
    ("enable-animations false, an older portal answering late", "read-only, late", (GNOME, "false"), None,
     (False,)),
    ("reduced-motion 0, answered late", "read-one, late", (APPEARANCE, "0"), None, (True,)),
    ("reduced-motion 1, never answered", "read-one, silent", (APPEARANCE, "1"), None, (True,)),
)

# name, GNOME's enable-animations at start, the same changed before the
# second miss, whether the bird flies in the first miss and in the second.
REAL_ROWS = (
    ("the real portal, enable-animations false, then true mid-game", "false", "true", (False, True)),
    ("the real portal, enable-animations true, then false mid-game", "true", "false", (True, False)),
)

LOOKS = (0.1, 0.4, 0.7, 1.0, 1.3, 1.6, 1.9)  # s after the cover opened
STILL_UNTIL = 1.3  # s after the cover opened: a still bird is surely still shown
WINGS = 12  # pixels the two drawings' outlines differ by at most


def band():
    """The window's width and the height of the band above the covers,
    where the bird flies, in window pixels."""
    facts = needed()
    return facts.window_size[0], facts.cover(1)[1] - 10


def bird_pixels(rows):
    """The bird's feathers, blue, in the band above the covers: their
    bounding box (left, right, top, bottom), or None. The speaker button,
    blue in places too, is left out."""
    speaker_x, speaker_y, speaker_width, speaker_height = needed().speaker
    xs, ys = [], []
    for y, row in enumerate(rows):
        for x, (r, g, b) in enumerate(row):
            if speaker_x <= x < speaker_x + speaker_width and speaker_y <= y < speaker_y + speaker_height:
                continue
            if b > 140 and b - r > 80 and 80 < g < 190:
                xs.append(x)
                ys.append(y)
    if len(xs) < 40:
        return None
    return min(xs), max(xs), min(ys), max(ys)


def play_miss(game, covers=(1, 9, 2, 8, 5)):
    """Picks covers until one misses; returns the bird's boxes at each look.
    None if no cover missed."""
    for n in covers:
        pressed, shown = game.pick(n)
        if shown is None:
            continue
        # The miss shows the bird as the cover opens, which on a busy machine
        # can be a while after the key.
        opened = pressed + shown
        boxes = []
        for look in LOOKS:
            time.sleep(max(0.0, opened + look - time.monotonic()))
            boxes.append(bird_pixels(game.screen.region(game.window, 0, 0, *band())))
        if boxes[0] is not None:
            return boxes
    return None


def judge(name, which, boxes, flies):
    if boxes is None:
        script.fault(f"{name}: no miss showed the bird")
        return
    if not flies:
        # The pick's two seconds run on the game's clock from the moment it
        # opened the cover, which reaches the screen a little later on a busy
        # machine: the last look may find the bird already hidden. Shown, it
        # must not move; hidden, it must stay hidden.
        shown = [b for b in boxes if b is not None]
        if any(b != boxes[0] for b in shown) or None in boxes[:len(shown)] \
                or len(shown) < LOOKS.index(STILL_UNTIL) + 1:
            script.fault(f"{name}: the {which} miss's bird did not stay still at its place though less motion was asked: {boxes}")
        return
    # Followed by its trailing edge, as the leading one leaves the window
    # first; the two drawings' wings differ by a few pixels there.
    seen = [b for b in boxes if b is not None]
    towards = 1 if (seen[-1][0] + seen[-1][1]) > (seen[0][0] + seen[0][1]) else -1
    trailing = [b[0] if towards > 0 else b[1] for b in seen]
    steps = [b - a for a, b in zip(trailing, trailing[1:])]
    if len(seen) < 3 or (trailing[-1] - trailing[0]) * towards < 60 or any(s * towards < -WINGS for s in steps):
        script.fault(f"{name}: the {which} miss's bird did not fly one way: {boxes}")


PORTAL = ("--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop")


def start_portal(session, parameters, timeout=20):
    """The stand-in settings portal (parameters: settings_portal.py's), once
    it answers on the portal's name; its log of the calls it took beside the
    session's other files."""
    log = os.path.join(session.root, f"portal-{time.monotonic_ns()}.log")
    portal = session.spawn([sys.executable, "-m", "dbusmock", "-l", log,
                            "-t", os.path.join(os.path.dirname(os.path.abspath(__file__)), "settings_portal.py"),
                            "-p", json.dumps(parameters)], stdout=subprocess.DEVNULL)
    deadline = time.monotonic() + timeout
    # Its own property answers even where its settings never do.
    while subprocess.run(["dbus-send", "--session", "--print-reply", *PORTAL, "org.freedesktop.DBus.Properties.Get",
                          "string:org.freedesktop.portal.Settings", "string:version"],
                         env=session.env, capture_output=True, timeout=30).returncode:
        if portal.poll() is not None or time.monotonic() > deadline:
            raise RuntimeError(f"the stand-in portal did not start with {parameters}")
        time.sleep(0.05)
    return portal


def change_portal(session, group, key, kind, text):
    """Changes a stand-in's setting; returns once it has announced it."""
    subprocess.run(["dbus-send", "--session", "--print-reply", *PORTAL, "org.freedesktop.DBus.Mock.Change",
                    f"string:{group}", f"string:{key}", f"string:{kind}", f"string:{text}"],
                   env=session.env, capture_output=True, timeout=30, check=True)


def stop_portal(portal):
    if portal:
        portal.terminate()
        portal.wait(10)


def play_row(session, binary, row):
    name, portal, setting, changed_to, flies = row
    stand_in = None
    if portal:
        parameters = {"read_only": portal.startswith("read-only"), "answer": not portal.endswith(", silent"),
                      "answer_after": LATE_ANSWER if portal.endswith(", late") else 0.0,
                      "settings": [[*setting[0], setting[1]]] if setting else []}
        stand_in = start_portal(session, parameters)
    game = Game(session, binary)
    try:
        time.sleep(max(0.0, game.drawn + FIRST_PICK - time.monotonic()))
        judge(name, "first", play_miss(game), flies[0])
        if changed_to is not None:
            try:
                change_portal(session, *setting[0], changed_to)
            except subprocess.CalledProcessError as error:
                raise RuntimeError(f"{name}: the stand-in portal did not change the setting: "
                                   f"{error.stderr.decode().strip()}") from None
            time.sleep(0.3)
            judge(name, "second", play_miss(game, covers=(3, 7, 4, 6)), flies[1])
    finally:
        code = game.quit()
        stop_portal(stand_in)
    if code != 0:
        script.fault(f"{name}: the game ended with {code}")
    print(f"{name}: {'flies' if flies[0] else 'still'}"
          + ("" if changed_to is None else f", then {'flies' if flies[1] else 'still'}"))


class RealPortal:
    """xdg-desktop-portal and its GTK backend, as a GNOME desktop runs
    them, with GNOME's settings in dconf in the session's home."""

    # What the session bus must be able to start for it.
    SERVICES = (DCONF, "org.freedesktop.impl.portal.desktop.gtk",
                "org.freedesktop.impl.portal.PermissionStore")
    SET = ("import sys; from gi.repository import Gio; "
           "s = Gio.Settings.new('org.gnome.desktop.interface'); "
           "s.set_boolean('enable-animations', sys.argv[1] == 'true'); Gio.Settings.sync()")

    def __init__(self, session):
        self.session = session
        # The backend a GNOME desktop's portal chooses: by portals.conf from
        # xdg-desktop-portal 1.18 on, by the desktop's name before.
        config = os.path.join(session.env["XDG_CONFIG_HOME"], "xdg-desktop-portal")
        os.makedirs(config, exist_ok=True)
        with open(os.path.join(config, "portals.conf"), "w") as f:
            f.write("[preferred]\ndefault=gtk\n")
        self.log = open(os.path.join(session.root, "portal.log"), "wb")
        with open(service_file("org.freedesktop.portal.Desktop")) as f:
            program = re.search(r"^Exec=(\S+)", f.read(), re.M).group(1)
        self.process = session.spawn([program],
                                     extra_env={"XDG_CURRENT_DESKTOP": "GNOME"},
                                     stdout=self.log, stderr=self.log)

    def read(self):
        """enable-animations as the portal reads it out ("true" or "false"),
        or None while it cannot."""
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--reply-timeout=5000",
                               "--dest=org.freedesktop.portal.Desktop", "/org/freedesktop/portal/desktop",
                               "org.freedesktop.portal.Settings.Read", "string:org.gnome.desktop.interface",
                               "string:enable-animations"],
                              env=self.session.env, capture_output=True, text=True, timeout=30)
        words = done.stdout.split()
        return words[-1] if done.returncode == 0 and words[-2:-1] == ["boolean"] else None

    def set(self, value, timeout=30):
        """Sets enable-animations in dconf, as GNOME's settings do, and waits
        until the portal reads it out."""
        subprocess.run([sys.executable, "-c", self.SET, value], env=self.session.env, check=True, timeout=30)
        deadline = time.monotonic() + timeout
        while self.read() != value:
            if self.process.poll() is not None:
                raise RuntimeError(f"the real portal ended with {self.process.returncode}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"the real portal did not read enable-animations {value} within {timeout} s")
            time.sleep(0.1)


def play_real_row(portal, binary, row):
    name, start, changed_to, flies = row
    portal.set(start)
    game = Game(portal.session, binary)
    try:
        judge(name, "first", play_miss(game), flies[0])
        portal.set(changed_to)
        time.sleep(0.3)
        judge(name, "second", play_miss(game, covers=(3, 7, 4, 6)), flies[1])
    finally:
        code = game.quit()
    if code != 0:
        script.fault(f"{name}: the game ended with {code}")
    print(f"{name}: {'flies' if flies[0] else 'still'}, then {'flies' if flies[1] else 'still'}")


def events_of_a_miss(session, binary, reduced):
    """What an AT-SPI listener hears from the game while a miss shows: the
    kind of each event and its object's role, as the words and numbers
    differ from one miss to another. The miss is always the game's first
    pick, on cover 1: after a find and "Prova Ancora" other boxes and
    pictures change as the next miss shows, whatever the bird does."""
    import pyatspi  # after the session: pyatspi connects on import
    from gi.repository import GLib

    facts = needed()
    stand_in = start_portal(session, {"settings": [[*APPEARANCE, "1"]]}) if reduced else None
    heard = []

    def on_event(event):
        try:
            role = event.source.getRoleName()
            hint = role == "notification" and event.source.description in (facts.hint_right_description,
                                                                            facts.hint_left_description)
        except Exception:  # the object went away meanwhile
            return
        heard.append((time.monotonic(), event.type, role, hint))

    context = GLib.MainContext.default()

    def pump(seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            while context.iteration(False):
                pass
            time.sleep(0.005)

    kinds = ("object:", "window:", "focus:")
    pyatspi.Registry.registerEventListener(on_event, *kinds)
    try:
        # The prize is under cover 1 one game in nine: then another game.
        for _ in range(6):
            game = Game(session, binary)
            try:
                pump(1.0)
                start = len(heard)
                pressed = time.monotonic()
                game.session.key("1")
                pump(facts.pick_seconds + 0.4)
                # While the miss shows, not as it ends.
                during = [(kind, role) for at, kind, role, _ in heard[start:]
                          if at < pressed + facts.show_result_seconds - 0.1]
                if any(hint for _, _, _, hint in heard[start:]):
                    return sorted(during)
            finally:
                code = game.quit()
                if code != 0:
                    script.fault(f"the game ended with {code}")
        return None
    finally:
        pyatspi.Registry.deregisterEventListener(on_event, *kinds)
        stop_portal(stand_in)


def main():
    binary, = script.arguments("GAME_BINARY")
    needed()  # where the bird flies, and the pauses of a pick
    with Session(accessibility=False) as session:
        for row in ROWS:
            play_row(session, binary, row)
    with Session(accessibility=False, services=RealPortal.SERVICES) as session:
        portal = RealPortal(session)
        for row in REAL_ROWS:
            play_real_row(portal, binary, row)
    with Session(accessibility=True) as session:
        flying = events_of_a_miss(session, binary, reduced=False)
        still = events_of_a_miss(session, binary, reduced=True)
        if flying is None or still is None:
            script.fault("no miss was heard through AT-SPI")
        elif flying != still:
            script.fault(f"a flying miss sent other events than a still one:\n  flying {flying}\n  still  {still}")
        else:
            print(f"a miss sends {len(flying)} events to AT-SPI, flying or still: {flying}")
    script.finish("the bird flew towards the prize, stayed still whenever less motion was asked, "
                  "and told a screen reader nothing of its flight")


if __name__ == "__main__":
    main()
