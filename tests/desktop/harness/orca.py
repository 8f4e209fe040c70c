"""Orca, the screen reader, in a private Session: started in a PID namespace
of its own, waited for until it listens, and what it said, from its log.

    orca = start_orca(session)       # ready to hear the game
    ...
    orca.end()
    check_orca(orca.said(), expected)
"""

import os
import pty
import re
import signal
import subprocess
import threading
import time
import tty

from .script import fault
from .session import session_of


def apart(argv):
    """argv run in a PID namespace of its own, which sees none of the
    machine's other processes and is seen by none started inside another.
    Orca refuses to start while another Orca of the same user runs anywhere
    on the machine (it looks with pgrep): the user's own, in their desktop
    session, another test's, or one left defunct by an unrelated program.
    The namespace's /proc is its own (the machine's is made private to it
    first: where / is no mount point, as in a chroot, its propagation cannot
    be changed). A shell stands as the namespace's first process, as a
    first process ignores the signals it has no handler for, Orca's own
    SIGKILL to end a shutdown that hangs among them. Not root, the namespace
    needs a user namespace of its own, where the user keeps their own id:
    the session bus checks it."""
    command = ["unshare", "--pid", "--fork", "--mount-proc", "--propagation", "unchanged", "--kill-child"]
    if os.geteuid() != 0:
        command += ["--user", "--map-current-user"]
    return command + ["--", "sh", "-c", '"$@" & wait $!', "sh", *argv]


def descendant_named(pid, name, timeout=10):
    """The first process called `name` among pid's descendants."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        pending = [pid]
        while pending:
            parent = pending.pop()
            try:
                with open(f"/proc/{parent}/task/{parent}/children") as f:
                    children = [int(c) for c in f.read().split()]
            except OSError:
                children = []
            for child in children:
                try:
                    with open(f"/proc/{child}/comm") as f:
                        if f.read().strip() == name:
                            return child
                except OSError:
                    continue
                pending.append(child)
        time.sleep(0.02)
    raise RuntimeError(f"no process called {name!r} started under {pid} within {timeout} s")


class Orca:
    """Orca in the session, in a PID namespace of its own (see apart), and
    what it said.

    Orca writes its log through Python's file, which holds the last lines
    back until it is closed, unless the file is a terminal: then each line
    goes out whole as it is written. Orca ends by killing itself when its
    shutdown takes over 5 s, and what it held back is lost then. So its
    log is a pseudo-terminal that a thread here drains into a file; where
    the system has no pseudo-terminals, Orca is made to write on until what
    it held back is in the file. The log is read once Orca has ended, which
    it is only once it has caught up with the game: when it has used no
    processor time for a while, its queue of events is empty."""

    IDLE = 1.0  # s without processor time: nothing left in Orca's queue
    BUSY = 0.02  # s of processor time within IDLE that still counts as idle
    CATCHES_UP = 15  # s Orca may take to have said everything

    def __init__(self, session, own_namespace=True):
        self.log_path = os.path.join(session.root, f"orca-{time.monotonic_ns()}.log")
        self.errors = os.path.join(session.root, "orca.err")
        nowhere = "unix_socket:" + os.path.join(session.root, "no-speech-service")
        try:
            self._terminal, self._terminal_end = pty.openpty()
        except OSError:  # a system with no /dev/pts: the file itself
            self._terminal_end = None
            log = self.log_path
        else:
            tty.setraw(self._terminal_end)  # lines as written: no echo, no CR added
            self._drain = threading.Thread(target=self._copy_log, daemon=True)
            self._drain.start()
            log = os.ttyname(self._terminal_end)
        command = ["orca", "--debug-file", log, "--disable", "braille",
                   "--disable", "main-window", "--disable", "splash-window"]
        self.process = session.spawn(
            apart(command) if own_namespace else command,
            stdout=open(self.errors, "w"), stderr=subprocess.STDOUT,
            # No speech service to find, and none to start.
            extra_env={"SPEECHD_ADDRESS": nowhere, "SPEECHD_CMD": "/bin/false"})
        # Orca itself, as the machine numbers it: the session bus tells its
        # connections by that number.
        self.pid = descendant_named(self.process.pid, "orca") if own_namespace else self.process.pid

    def _copy_log(self):
        with open(self.log_path, "wb") as log:
            while True:
                try:
                    data = os.read(self._terminal, 65536)
                except OSError:  # every end closed: Orca and ours
                    break
                if not data:
                    break
                log.write(data)
                log.flush()

    def _cpu_seconds(self):
        with open(f"/proc/{self.pid}/stat") as f:
            fields = f.read().rsplit(")", 1)[1].split()
        return (int(fields[11]) + int(fields[12])) / os.sysconf("SC_CLK_TCK")

    def wait_until_idle(self, timeout, idle=IDLE, pump=time.sleep):
        """Waits until Orca has worked through every event sent to it,
        passing the time with pump(seconds); returns how long that took."""
        start = time.monotonic()
        before = self._cpu_seconds()
        while time.monotonic() - start < timeout and self.process.poll() is None:
            pump(idle)
            now = self._cpu_seconds()
            if now - before < self.BUSY:
                break
            before = now
        return time.monotonic() - start

    def catch_up(self, pump):
        """Waits, passing the time with pump(seconds), until Orca has said
        what the game sent so far: as a child waits to hear where the focus
        stands before pressing again."""
        return self.wait_until_idle(self.CATCHES_UP, idle=0.3, pump=pump)

    def push_log_out(self, session):
        """Where the log is a plain file, makes Orca write on until what it
        held back has reached the file: Shift, pressed again and again,
        which Orca logs at length and the game ignores."""
        if self._terminal_end is not None:
            return
        held_back_at_most = 64 * 1024  # its text and its byte buffers, with room
        target = os.path.getsize(self.log_path) + held_back_at_most
        for _ in range(400):
            if os.path.getsize(self.log_path) >= target:
                return
            session.key("Shift_L")
            time.sleep(0.02)
        raise RuntimeError("Orca's log did not grow as Shift was pressed")

    def end(self):
        """Ends Orca, and takes in the last of its log."""
        if self.process.poll() is None:
            try:
                os.kill(self.pid, signal.SIGTERM)
            except ProcessLookupError:
                pass
            try:
                self.process.wait(10)
            except subprocess.TimeoutExpired:
                # Its namespace and everything in it with it.
                self.process.kill()
                self.process.wait(10)
        if self._terminal_end is not None:
            os.close(self._terminal_end)
            self._terminal_end = None
            self._drain.join(10)
            os.close(self._terminal)

    def log(self):
        try:
            with open(self.log_path, errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return "(no log)"

    def said(self):
        """Everything Orca spoke, in order; read once it has ended."""
        if self.process.poll() is None:
            raise RuntimeError("Orca's log is read while Orca still runs")
        # The text quoted, then the voice: "{...}" straight after it (over
        # several lines in Orca 51's log), or after a space, or " voice=NAME",
        # or nothing. A quote inside the text ("DI PIU'") is followed by none
        # of those.
        return re.findall(r"SPEECH OUTPUT: '(.*?)'(?=\{| \{| voice=|[ \t]*$)", self.log(), re.M)


# What the test needs Orca to hear: focus moves, and boxes as they show.
ORCA_EVENTS = {"Object:StateChanged:Focused", "Object:StateChanged:Showing"}


def orca_listens(orca_pid):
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
            if pid == orca_pid:
                events.add(event)
        return events
    finally:
        bus.close_sync(None)


# An Orca with a remote controller (Orca 51) owns this name while it runs;
# that is how the game knows it, where the accessibility bus no longer says.
ORCA_NAME = "org.gnome.Orca1.Service"


def orca_has_a_name():
    import importlib.util
    return importlib.util.find_spec("orca.dbus_service") is not None


def name_owned(name):
    found = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.freedesktop.DBus",
                            "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", f"string:{name}"],
                           capture_output=True, text=True)
    return "boolean true" in found.stdout


def wait_for_orca(orca, timeout=60):
    # Orca is ready once it listens for what the game sends: it asks the
    # accessibility registry for those events, whatever it writes in its log
    # meanwhile (which changes from one Orca to the next); and, where it has
    # one, once it owns its name, by which the game knows it runs.
    deadline = time.monotonic() + timeout
    named = orca_has_a_name()
    while time.monotonic() < deadline:
        if ORCA_EVENTS <= orca_listens(orca.pid) and (not named or name_owned(ORCA_NAME)):
            return
        if orca.process.poll() is not None:
            break
        time.sleep(0.2)
    raise RuntimeError(f"Orca did not start: {open(orca.errors).read()[-2000:]}\n{orca.log()[-3000:]}")


def start_orca(session):
    """Orca, once it is ready to hear the game."""
    orca = Orca(session)
    try:
        wait_for_orca(orca)
    except BaseException:
        orca.end()
        raise
    return orca


def check_orca(said, expected):
    """Notes a fault for each phrase of `expected` that Orca did not say, in
    order, and for anything it said of greyed objects.

    Orcas differ in how they split and word what they say: one says
    "notification A DESTRA." then "Suggerimento a destra.", another
    "notification" then "A DESTRA Suggerimento a destra"; one names a
    button's role "push button", another "button". So the expected phrases
    are looked for, in order, in everything said run together, without the
    full stop Orca adds to a sentence unless it already ends in one of its
    own marks ("BRAVO!!", "DI PIU'")."""

    def plain(utterance):
        return utterance.strip().rstrip(".").replace(" push button", " button")

    spoken = " ".join(plain(u) for u in said)
    position = 0
    for utterance in expected:
        found = spoken.find(plain(utterance), position)
        if found < 0:
            fault(f"Orca never said {utterance!r} (after ...{spoken[max(0, position - 80):position]!r})")
        else:
            position = found + len(plain(utterance))
    # Each hint and verdict once: a box that was told its new words while
    # hidden is not spoken until it shows.
    notifications = sum(1 for u in expected if u.startswith("notification"))
    if spoken.count("notification") != notifications:
        fault(f"Orca said \"notification\" {spoken.count('notification')} times, "
              f"for {notifications} hints and verdicts")
    greyed = [u for u in said if "grayed" in u or "dimmed" in u or "unavailable" in u]
    if greyed:
        fault(f"Orca spoke of greyed objects: {greyed}")


def expected_speech(player, told):
    """What Orca must say of what the game sent, in order: every focus move,
    and each pick's hint or verdict (heard at `told`, once each though its
    box tells of it twice, as its words change and as it shows)."""
    speech, moves = [], []
    for index, h in enumerate(player.heard):
        if h.kind == "object:state-changed:focused" and h.detail == 1:
            speech.append(f"{h.name} push button.")
            moves.append(h.name)
        elif index in told:
            speech.append(f"notification {h.name}.")
    return speech, moves



def check_orca_on_focus(said, player, told):
    """check_orca against what the game sent through AT-SPI (see
    expected_speech), and each focus move once: Orca names the buttons in
    focus in the order the focus came to them, each as often as it came."""
    expected, moves = expected_speech(player, told)
    check_orca(said, expected)
    named = re.findall(r"\b(Numero \d|Prova Ancora)\b", " ".join(said))
    if named != moves:
        fault(f"Orca named {named}, where the focus moved to {moves}")


def users_orca(session=None):
    """An Orca of this user running on the machine, as Orca itself looks
    for one (pgrep -u USER -x orca), or None. An Orca that a test started
    counts only where it is the one started in `session`: another test's,
    in a suite running meanwhile, is nobody's own."""
    for entry in sorted(os.listdir("/proc"), key=lambda e: (len(e), e)):
        if not entry.isdigit():
            continue
        try:
            with open(f"/proc/{entry}/comm") as f:
                named = f.read().strip() == "orca"
            if named and os.stat(f"/proc/{entry}").st_uid == os.getuid():
                started_in = session_of(entry)
                if started_in is None or (session is not None and started_in == session.root):
                    return int(entry)
        except OSError:
            continue
    return None
