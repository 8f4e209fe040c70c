"""A private desktop session for tests that run the real game.

Each session has its own runtime folder, home (settings, cache, data and
state), X server (Xvfb), session bus and, when asked, the accessibility bus
that screen readers use. Everything it starts carries a marker in its
environment, so services that start on demand
(the accessibility bus, its registry, speech-dispatcher) are found and ended
with the rest when the session closes, and nothing is left behind.

The session bus starts only the services the test names (services=...),
besides the accessibility bus that every desktop can start: not the
machine's, so a settings portal, dconf or a notification daemon installed on
a contributor's desktop cannot join in. Without dconf among them, settings
(GSettings) live in memory, as on a machine that has no dconf: the
accessibility bus keeps its switches there, and nothing reaches a dconf
database, the test's or the user's. Variables of the desktop the test was
started from (its bus, display, theme, scale, session) are left out.

    with Session(accessibility=True) as session:
        game = Game(session, binary)     # game.py
        session.key("5")

A session has no speech service unless a test brings one (speech=True, and
a sound server for it, see voice.py): speech-dispatcher's clients are
pointed at a socket where nothing listens and cannot start it. Without a
sound server a speech-dispatcher would fail to open its audio, and one in
that state has been seen to stop answering its clients altogether.

The test's own process joins the session (os.environ is updated on entry), so
libraries that read the environment when they are imported, such as pyatspi,
must be imported after the session has started.
"""

import os
import shlex
import shutil
import signal
import subprocess
import tempfile
import time

from Xlib import X, XK
from Xlib.display import Display as XDisplay
from Xlib.error import ConnectionClosedError
from Xlib.ext import xtest
from Xlib.protocol.event import ClientMessage


_MARKER = b"VILP_TEST_SESSION="


def _read_environ(pid):
    try:
        with open(f"/proc/{pid}/environ", "rb") as f:
            return f.read().split(b"\0")
    except OSError:
        return []


def session_of(pid):
    """The folder of the test session process `pid` was started in, or None
    for a process no test started. Its own environment may not say: Orca
    writes its name over it. Then its parents' do."""
    pid = int(pid)
    while pid > 1:
        for variable in _read_environ(pid):
            if variable.startswith(_MARKER):
                return variable[len(_MARKER):].decode()
        try:
            with open(f"/proc/{pid}/stat") as f:
                pid = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, ValueError, IndexError):
            return None
    return None


def _exit_on_signal(signum, _frame):
    raise SystemExit(128 + signum)


HERE = os.path.dirname(os.path.abspath(__file__))

# The D-Bus service every session's bus can start, as every desktop's can.
ACCESSIBILITY_BUS = "org.a11y.Bus"
DCONF = "ca.desrt.dconf"


def service_file(name):
    """The machine's D-Bus service file that starts `name` on a session bus."""
    folders = [os.path.join(d, "dbus-1", "services")
               for d in (os.environ.get("XDG_DATA_DIRS") or "/usr/local/share:/usr/share").split(":") if d]
    for folder in folders:
        path = os.path.join(folder, name + ".service")
        if os.path.isfile(path):
            return path
    for folder in folders:
        for entry in sorted(os.listdir(folder)) if os.path.isdir(folder) else ():
            path = os.path.join(folder, entry)
            try:
                with open(path, errors="replace") as f:
                    if f"\nName={name}\n" in "\n" + f.read() + "\n":
                        return path
            except OSError:
                continue
    raise RuntimeError(f"this machine has no D-Bus service {name} to start (in {', '.join(folders)})")


class Session:
    # The variables a session sets; restored when it closes. Those it does not
    # set are left out of its environment: the desktop the test was started
    # from brings them, and they would change what the game and its
    # services see.
    # Those of the sound servers too: PIPEWIRE_RUNTIME_DIR or PIPEWIRE_REMOTE
    # from the desktop would put the test's PipeWire beside the user's, or
    # the test's clients on the user's.
    _VARIABLES = ("DISPLAY", "XDG_RUNTIME_DIR", "HOME", "XDG_CONFIG_HOME", "XDG_CACHE_HOME",
                  "XDG_DATA_HOME", "XDG_STATE_HOME", "DBUS_SESSION_BUS_ADDRESS", "AT_SPI_BUS_ADDRESS",
                  "QT_QPA_PLATFORM", "QT_ACCESSIBILITY", "QT_LINUX_ACCESSIBILITY_ALWAYS_ON",
                  "WAYLAND_DISPLAY", "NO_AT_BRIDGE", "GTK_MODULES", "VILP_TEST_SESSION",
                  "SPEECHD_ADDRESS", "SPEECHD_CMD", "PULSE_SERVER", "PULSE_RUNTIME_PATH", "PULSE_SINK",
                  "PULSE_SOURCE", "PULSE_COOKIE", "PULSE_CLIENTCONFIG", "PIPEWIRE_REMOTE",
                  "PIPEWIRE_RUNTIME_DIR", "PIPEWIRE_CONFIG_DIR", "PIPEWIRE_CONFIG_NAME", "PIPEWIRE_CONFIG_PREFIX",
                  "PIPEWIRE_LATENCY", "PIPEWIRE_PROPS", "WIREPLUMBER_CONFIG_DIR", "WIREPLUMBER_DATA_DIR",
                  "WIREPLUMBER_PROFILE", "LANG", "LANGUAGE",
                  "LC_ALL", "GSETTINGS_BACKEND", "XAUTHORITY", "SESSION_MANAGER",
                  "XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "XDG_SESSION_TYPE", "XDG_SESSION_CLASS",
                  "XDG_SESSION_ID", "DESKTOP_SESSION", "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION",
                  "KDE_SESSION_VERSION", "QT_QPA_PLATFORMTHEME", "QT_STYLE_OVERRIDE", "QT_SCALE_FACTOR",
                  "QT_SCREEN_SCALE_FACTORS", "QT_AUTO_SCREEN_SCALE_FACTOR", "QT_ENABLE_HIGHDPI_SCALING",
                  "QT_FONT_DPI", "QT_IM_MODULE", "GTK_IM_MODULE", "XMODIFIERS", "GDK_SCALE", "GDK_DPI_SCALE",
                  "GTK_THEME")

    def __init__(self, accessibility=True, screen="1280x1024x24", screen_reader=False, speech=False,
                 services=()):
        """accessibility: the accessibility bus, enabled, as toolkits look
        for it; screen_reader: the desktop says its screen reader is on, as
        a desktop does while one runs (the test starts the screen reader);
        speech: speech-dispatcher may be started on demand; services: the
        names of further D-Bus services the session bus may start, from the
        machine's service files (DCONF among them: settings in dconf, in the
        session's home)."""
        self.accessibility = accessibility or screen_reader
        self.screen_reader = screen_reader
        self.speech = speech
        self.services = tuple(services)
        self.screen = screen
        self.root = None
        self.env = None
        self._saved = {}
        self._processes = []
        self._x = None
        self._spare_keys = {}  # keysym: the spare key map_key put it on

    # -- starting and ending ------------------------------------------------

    def __enter__(self):
        # A test ended from outside (CTest's time-out sends SIGTERM) still
        # ends its session: the signal unwinds through __exit__.
        for sig in (signal.SIGTERM, signal.SIGHUP):
            signal.signal(sig, _exit_on_signal)
        try:
            self._start()
        except BaseException:
            self.close()
            raise
        return self

    def __exit__(self, *exc):
        self.close()

    def _start(self):
        self.root = tempfile.mkdtemp(prefix="vilp-session-")
        os.chmod(self.root, 0o700)
        home = os.path.join(self.root, "home")
        runtime = os.path.join(self.root, "run")
        for folder in (home, runtime):
            os.mkdir(folder, 0o700)

        env = {k: v for k, v in os.environ.items() if k not in self._VARIABLES}
        env.update({
            "VILP_TEST_SESSION": self.root,
            "HOME": home,
            "XDG_RUNTIME_DIR": runtime,
            "XDG_CONFIG_HOME": os.path.join(home, ".config"),
            "XDG_CACHE_HOME": os.path.join(home, ".cache"),
            "XDG_DATA_HOME": os.path.join(home, ".local", "share"),
            # WirePlumber keeps the default sink and each stream's volume here.
            "XDG_STATE_HOME": os.path.join(home, ".local", "state"),
            "LANG": "C.UTF-8",
            "GSETTINGS_BACKEND": "dconf" if DCONF in self.services else "memory",
        })
        if not self.speech:
            env["SPEECHD_ADDRESS"] = "unix_socket:" + os.path.join(self.root, "no-speech-service")
            env["SPEECHD_CMD"] = "/bin/false"
        self.env = env

        # The X server picks a free display itself and writes its number.
        read_end, write_end = os.pipe()
        xvfb = self.spawn(["Xvfb", "-displayfd", str(write_end), "-screen", "0", self.screen,
                           "-nolisten", "tcp", "-noreset"], pass_fds=(write_end,))
        os.close(write_end)
        display = self._read_line(read_end, xvfb, "Xvfb")
        env["DISPLAY"] = ":" + display

        bus = self.spawn(["dbus-daemon", "--config-file", self._bus_config(), "--nofork",
                          "--address", "unix:path=" + os.path.join(self.root, "bus", "socket"),
                          "--print-address=1"],
                         stdout=subprocess.PIPE)
        env["DBUS_SESSION_BUS_ADDRESS"] = self._read_line(bus.stdout.fileno(), bus, "dbus-daemon")

        if self.accessibility:
            # What a desktop with assistive technology has: the accessibility
            # bus, switched on, so toolkits connect to it.
            self.set_accessibility("IsEnabled", True)
        if self.screen_reader:
            self.set_accessibility("ScreenReaderEnabled", True)

        for name in self._VARIABLES:
            self._saved[name] = os.environ.get(name)
            if name in env:
                os.environ[name] = env[name]
            else:
                os.environ.pop(name, None)

    def _bus_config(self):
        """The session bus's configuration, beside the folder of the services
        it may start: the accessibility bus and those the test named."""
        folder = os.path.join(self.root, "bus")
        services = os.path.join(folder, "services")
        os.makedirs(services)
        config = shutil.copy(os.path.join(HERE, "session-bus.conf"), folder)
        for name in (ACCESSIBILITY_BUS, *self.services):
            shutil.copy(service_file(name), os.path.join(services, name + ".service"))
        return config

    def set_accessibility(self, flag, on):
        """Sets one of the accessibility bus's flags (IsEnabled,
        ScreenReaderEnabled), as a desktop's settings do; the bus starts on
        demand with the first. Returns False where the bus has no such flag:
        the bus of at-spi2-core 2.62 has no ScreenReaderEnabled."""
        done = subprocess.run(["dbus-send", "--session", "--print-reply", "--dest=org.a11y.Bus",
                               "/org/a11y/bus", "org.freedesktop.DBus.Properties.Set",
                               "string:org.a11y.Status", f"string:{flag}",
                               f"variant:boolean:{str(on).lower()}"],
                              env=self.env, stdin=subprocess.DEVNULL, capture_output=True, text=True,
                              timeout=30)
        if done.returncode == 0:
            return True
        if "InvalidArgs" in done.stderr or "UnknownProperty" in done.stderr:
            return False
        raise RuntimeError(f"cannot set the accessibility bus's {flag}: {done.stderr.strip()}")

    @staticmethod
    def _read_line(fd, process, what, timeout=20):
        deadline = time.monotonic() + timeout
        data = b""
        os.set_blocking(fd, False)
        while b"\n" not in data:
            if process.poll() is not None:
                raise RuntimeError(f"{what} ended at start with {process.returncode}")
            if time.monotonic() > deadline:
                raise RuntimeError(f"{what} did not start within {timeout} s")
            try:
                chunk = os.read(fd, 256)
                data += chunk
            except BlockingIOError:
                time.sleep(0.02)
        return data.split(b"\n", 1)[0].decode().strip()

    def spawn(self, argv, **kwargs):
        """Starts a process in the session, to be ended with it (extra_env:
        variables to add; unset: names of variables to leave out)."""
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        env = dict(self.env)
        env.update(kwargs.pop("extra_env", {}))
        for name in kwargs.pop("unset", ()):
            env.pop(name, None)
        process = subprocess.Popen(argv, env=env, start_new_session=True, **kwargs)
        self._processes.append(process)
        return process

    def run(self, argv, **kwargs):
        kwargs.setdefault("stdin", subprocess.DEVNULL)
        kwargs.setdefault("stdout", subprocess.DEVNULL)
        kwargs.setdefault("timeout", 30)
        return subprocess.run(argv, env=self.env, check=True, **kwargs)

    def _marked_pids(self):
        marker = _MARKER + self.root.encode()
        own = os.getpid()
        pids = []
        for entry in os.listdir("/proc"):
            if entry.isdigit() and int(entry) != own and marker in _read_environ(entry):
                pids.append(int(entry))
        return pids

    def close(self):
        """Ends every process of the session, those started on demand too."""
        if self.root is None:
            return
        for name, value in self._saved.items():
            if value is None:
                os.environ.pop(name, None)
            else:
                os.environ[name] = value
        self._saved = {}
        if self._x is not None:
            try:
                self._x.close()
            except (ConnectionClosedError, OSError):  # the X server went first
                pass
            self._x = None
        for sig, wait in ((signal.SIGTERM, 3.0), (signal.SIGKILL, 3.0)):
            pids = self._marked_pids() + [p.pid for p in self._processes if p.poll() is None]
            for pid in set(pids):
                try:
                    os.kill(pid, sig)
                except ProcessLookupError:
                    pass
            deadline = time.monotonic() + wait
            while time.monotonic() < deadline:
                for p in self._processes:
                    p.poll()
                if not self._marked_pids() and all(p.poll() is not None for p in self._processes):
                    break
                time.sleep(0.05)
        left = self._marked_pids()
        shutil.rmtree(self.root, ignore_errors=True)
        self.root = None
        if left:
            raise RuntimeError(f"processes of the session outlived it: {left}")

    # -- playing ------------------------------------------------------------

    def _xdotool(self, arguments, pump=None):
        """Runs xdotool in the session to its end; returns its exit code and
        what it printed. With pump, the time is passed meanwhile with
        pump(seconds), as a test that listens does."""
        if pump is None:
            done = subprocess.run(["xdotool", *arguments], env=self.env, stdin=subprocess.DEVNULL,
                                  capture_output=True, text=True, timeout=30)
            return done.returncode, done.stdout
        process = subprocess.Popen(["xdotool", *arguments], env=self.env, stdin=subprocess.DEVNULL,
                                   stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True)
        while process.poll() is None:
            pump(0.005)
        with process.stdout:
            return process.returncode, process.stdout.read()

    def wait_for_window(self, name, timeout=30, pump=None):
        """Waits until a window with this name is mapped; returns its id.
        With pump, the wait passes the time with pump(seconds)."""
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            ids = self._xdotool(["search", "--onlyvisible", "--name", name], pump)[1].split()
            if ids:
                return ids[0]
            (pump or time.sleep)(0.1)
        raise RuntimeError(f"no window named {name!r} within {timeout} s; {self._why_no_window(name)}")

    def _why_no_window(self, name):
        """What a missing window's failure needs to be told apart: whether
        the session's processes still run, and whether the window exists
        but was never mapped (a window manager that never granted it)."""
        ended = [f"{os.path.basename(str(p.args[0]))} ended with {p.returncode}"
                 for p in self._processes if p.poll() is not None]
        unmapped = self._xdotool(["search", "--name", name])[1].split()
        return "; ".join(ended + [f"unmapped windows of that name: {unmapped or 'none'}"])

    def start_window_manager(self, timeout=20):
        """Starts a window manager (Openbox), as a desktop has, and waits until
        it has finished starting: full screen is a request the window manager
        grants. Openbox claims the screen (_NET_SUPPORTING_WM_CHECK) before it
        is ready for windows, and a window mapped in between is never shown:
        its map request is lost. So the wait is for the command Openbox runs
        once it has started."""
        ready = os.path.join(self.root, "window-manager-ready")
        manager = self.spawn(["openbox", "--sm-disable", "--startup", "touch " + shlex.quote(ready)],
                             stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            if os.path.exists(ready):
                return manager
            if manager.poll() is not None:
                raise RuntimeError(f"the window manager ended at start with {manager.returncode}")
            time.sleep(0.02)
        raise RuntimeError(f"the window manager did not start within {timeout} s")

    def open_window(self, name, pump=None):
        """Maps a plain window of another program, as a notification or a
        message box comes to the front, and gives it the keyboard; returns
        its id. It goes with the session's X connection."""
        x = self.x_display()
        screen = x.screen()
        window = screen.root.create_window(40, 40, 320, 120, 0, screen.root_depth,
                                           background_pixel=screen.white_pixel)
        window.set_wm_name(name)
        window.map()
        x.sync()
        found = self.wait_for_window(name, pump=pump)
        self.focus_window(found, pump=pump)
        return found

    def window_geometry(self, window):
        """A window's size and place on the screen: (width, height, x, y)."""
        found = subprocess.run(["xdotool", "getwindowgeometry", "--shell", window], env=self.env,
                               capture_output=True, text=True, check=True)
        values = dict(line.split("=", 1) for line in found.stdout.split())
        return tuple(int(values[k]) for k in ("WIDTH", "HEIGHT", "X", "Y"))

    def focus_window(self, window, pump=None):
        """Gives a window the keyboard, as a click on it would (no window
        manager here); with pump, passing the time with pump(seconds)."""
        if self._xdotool(["windowfocus", "--sync", window], pump)[0]:
            raise RuntimeError(f"the window {window} could not be given the keyboard")

    def close_window(self, window):
        """Asks a window to close, as its title bar's close button does: the
        WM_DELETE_WINDOW message of the X window-manager protocol."""
        x = self.x_display()
        protocols = x.intern_atom("WM_PROTOCOLS")
        message = ClientMessage(window=int(window), client_type=protocols,
                                data=(32, [x.intern_atom("WM_DELETE_WINDOW"), X.CurrentTime, 0, 0, 0]))
        x.create_resource_object("window", int(window)).send_event(message, event_mask=0)
        x.flush()

    def key(self, *keys):
        """Presses and releases keys through the X server, as a keyboard
        would: each key ("F11", "Return", "5") on the key that carries it
        without a modifier, and modifiers ("ctrl+q") only where named.
        xdotool would type a key with the modifiers of whichever level of the
        keymap it found it on last: on Debian 14's keymap, where F11 stands
        on every level of its key, that typed Alt+F11."""
        events = []
        for key in keys:
            codes = [self._modifiers.get(part.lower(), part) for part in key.split("+")]
            events += [(code, True) for code in codes] + [(code, False) for code in reversed(codes)]
        self._fake_keys(events)

    def key_down(self, key):
        """Presses a key and keeps it down, as a finger resting on a switch:
        the X server repeats it until key_up."""
        self._fake_keys([(key, True)])

    def key_up(self, key):
        self._fake_keys([(key, False)])

    _modifiers = {"ctrl": "Control_L", "shift": "Shift_L", "alt": "Alt_L", "super": "Super_L"}

    def map_key(self, name):
        """Puts a key name the keymap lacks ("ograve" for ò) on a spare key
        for good, so that key() can press it. Call it before the program
        under test starts, which reads the keymap as it starts: xdotool's
        type maps such a key only for the moment of its press, and a
        program that takes the press before it has seen the new map types
        nothing (seen about once in ten names typed)."""
        x = self.x_display()
        keysym = XK.string_to_keysym(name)
        if not keysym:
            raise RuntimeError(f"no key name {name!r}")
        if keysym in self._spare_keys or x.keysym_to_keycode(keysym):
            return
        first = x.display.info.min_keycode
        mapping = x.get_keyboard_mapping(first, x.display.info.max_keycode - first + 1)
        for offset, keysyms in enumerate(mapping):
            if not any(keysyms):
                x.change_keyboard_mapping(first + offset, [[keysym] * len(keysyms)])
                x.sync()
                self._spare_keys[keysym] = first + offset
                return
        raise RuntimeError(f"no spare key to put {name!r} on")

    def _fake_keys(self, events):
        """Sends (key name, pressed) pairs through XTEST, in order, and
        returns once the X server has taken them."""
        x = self.x_display()
        codes = []
        for name, _ in events:
            keysym = XK.string_to_keysym(name)
            code = (self._spare_keys.get(keysym) or x.keysym_to_keycode(keysym)) if keysym else 0
            if not code:
                raise RuntimeError(f"no key carries {name!r}")
            codes.append(code)
        for code, (_, pressed) in zip(codes, events):
            xtest.fake_input(x, X.KeyPress if pressed else X.KeyRelease, code)
        x.sync()

    def x_display(self):
        """The session's own connection to its X server, opened at first
        use and kept until the session closes: a key goes out as soon as it
        is asked for, without a connection made for it."""
        if self._x is None:
            self._x = XDisplay(self.env["DISPLAY"])
        return self._x
