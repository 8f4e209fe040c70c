"""What the real voice needs in a private Session, and how a test hears it.

    with Session(accessibility=False, speech=True) as session:
        sound = Sound(session)           # PulseAudio, one null sink, recorded
        speech = SpeechLog(session)      # speech-dispatcher's config and log
        game = session.start_game(...)   # speech-dispatcher starts on demand

PulseAudio and the recorder are started through the session, and
speech-dispatcher inherits the session's marker from the game that starts
it, so the session ends all of them when it closes.
"""

import array
import ctypes
import os
import re
import socket
import subprocess
import threading
import time

RATE = 16000  # samples a second, one channel, 16 bits


class Sound:
    """A sound server whose only output is a null sink, and a recording of
    everything played to it, each piece stamped with when it arrived."""

    def __init__(self, session):
        self.session = session
        folder = os.path.join(session.root, "pulse")
        os.mkdir(folder, 0o700)
        socket = os.path.join(folder, "native")
        self.log = open(os.path.join(folder, "pulseaudio.log"), "wb")
        # -n: none of the desktop's default modules, so no real sound card
        # is touched; the null sink is the default sink, being the only one.
        session.spawn(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                       "--use-pid-file=no",
                       "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket}",
                       "-L", "module-null-sink sink_name=vilp",
                       "--log-target=stderr"],
                      stdout=self.log, stderr=self.log)
        session.env["PULSE_SERVER"] = "unix:" + socket
        os.environ["PULSE_SERVER"] = session.env["PULSE_SERVER"]
        deadline = time.monotonic() + 20
        while subprocess.run(["pactl", "info"], env=session.env, capture_output=True).returncode:
            if time.monotonic() > deadline:
                raise RuntimeError("PulseAudio did not start within 20 s")
            time.sleep(0.1)

        self._chunks = []  # (arrival time, samples)
        self._lock = threading.Lock()
        self._recorder = session.spawn(
            ["parec", "-d", "vilp.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
             "--channels=1", "--latency-msec=20"], stdout=subprocess.PIPE)
        self._thread = threading.Thread(target=self._record, daemon=True)
        self._thread.start()
        # The monitor delivers silence while nothing plays: wait for the first.
        deadline = time.monotonic() + 10
        while not self._chunks:
            if time.monotonic() > deadline:
                raise RuntimeError("nothing could be recorded from the null sink")
            time.sleep(0.05)

    def _record(self):
        stream = self._recorder.stdout
        carry = b""
        while True:
            data = os.read(stream.fileno(), 4096)
            if not data:
                return
            data = carry + data
            usable = len(data) - len(data) % 2
            carry = data[usable:]
            samples = array.array("h", data[:usable])
            with self._lock:
                self._chunks.append((time.monotonic(), samples))

    def loudness(self, start, end, window=0.05):
        """The loudest stretch of `window` seconds between two moments of
        time.monotonic(), as a root mean square of 16-bit samples."""
        with self._lock:
            samples = array.array("h")
            for at, chunk in self._chunks:
                if start <= at <= end:
                    samples.extend(chunk)
        step = max(1, int(RATE * window))
        loudest = 0.0
        for i in range(0, len(samples), step):
            part = samples[i:i + step]
            if part:
                loudest = max(loudest, (sum(s * s for s in part) / len(part)) ** 0.5)
        return loudest

    def first_sound(self, start, end, threshold, window=0.02):
        """When sound louder than `threshold` first arrived, or None."""
        with self._lock:
            chunks = [(at, c) for at, c in self._chunks if start <= at <= end]
        for at, chunk in chunks:
            step = max(1, int(RATE * window))
            for i in range(0, len(chunk), step):
                part = chunk[i:i + step]
                if part and (sum(s * s for s in part) / len(part)) ** 0.5 > threshold:
                    return at
        return None


class SpeechLog:
    """speech-dispatcher's own account of what it was asked to say, and in
    which language: a private configuration makes it log every
    command and every setting it passes to its speech module."""

    def __init__(self, session):
        config = os.path.join(session.env["XDG_CONFIG_HOME"], "speech-dispatcher")
        os.makedirs(config, exist_ok=True)
        self.folder = os.path.join(session.root, "speech-dispatcher-log")
        os.mkdir(self.folder)
        with open(os.path.join(config, "speechd.conf"), "w") as f:
            f.write("# Written by the test: everything logged, the modules as installed.\n"
                    f'LogLevel 5\nLogDir "{self.folder}"\n')
        self.path = os.path.join(self.folder, "speech-dispatcher.log")

    def text(self):
        try:
            with open(self.path, encoding="utf-8", errors="replace") as f:
                return f.read()
        except FileNotFoundError:
            return ""

    def said(self):
        """Every text a client asked it to say, in order."""
        return re.findall(r"Queueing message \|(.*?)\| with priority", self.text())

    def clients(self):
        return len(re.findall(r"SET SELF CLIENT_NAME", self.text()))

    def languages_spoken_in(self):
        """The language sent to the speech module with each text."""
        return re.findall(r"^language=(.*)$", self.text(), re.M)

    def italian_chosen(self):
        """Whether a client asked for Italian."""
        return "SET SELF LANGUAGE it" in self.text()

    def voices_listed(self):
        """Whether a client asked for the list of voices, which espeak-ng
        makes thirteen thousand lines long."""
        return "LIST SYNTHESIS_VOICES" in self.text()

    def wait(self, test, timeout):
        deadline = time.monotonic() + timeout
        while time.monotonic() < deadline:
            found = test(self)
            if found:
                return found
            time.sleep(0.05)
        return None


def speech_dispatcher_pids(session):
    """The session's speech-dispatcher, started on demand, and its modules."""
    pids = []
    for pid in session._marked_pids():
        try:
            with open(f"/proc/{pid}/comm") as f:
                name = f.read().strip()
        except OSError:
            continue
        if name == "speech-dispatch" or name.startswith("sd_"):
            pids.append(pid)
    return pids


class StandIn:
    """A stand-in for speech-dispatcher on a private socket, for the game to
    be pointed at with SPEECHD_ADDRESS: "mute" takes connections and never
    answers, "slow" answers every line of SSIP after `delay` seconds, and
    "prompt" answers at once."""

    def __init__(self, session, behaviour, delay=1.5):
        self.behaviour = behaviour
        self.delay = 0 if behaviour == "prompt" else delay
        self.path = os.path.join(session.root, f"stand-in-{behaviour}-{time.monotonic_ns()}.sock")
        self.lines = []  # every line received, in order
        self.spoken = []  # the text of each SPEAK, in order
        self._server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self._server.bind(self.path)
        self._server.listen(8)
        self._connections = []
        threading.Thread(target=self._accept, daemon=True).start()

    @property
    def address(self):
        return f"unix_socket:{self.path}"

    @property
    def connections(self):
        """How many connections were made to it."""
        return len(self._connections)

    def _accept(self):
        while True:
            try:
                connection, _ = self._server.accept()
            except OSError:
                return
            self._connections.append(connection)
            threading.Thread(target=self._serve, args=(connection,), daemon=True).start()

    def _serve(self, connection):
        data = b""
        receiving = False  # between SPEAK and the lone dot that ends the text
        text = []
        try:
            while True:
                chunk = connection.recv(4096)
                if not chunk:
                    return
                data += chunk
                while b"\r\n" in data:
                    line, data = data.split(b"\r\n", 1)
                    self.lines.append(line.decode(errors="replace"))
                    if self.behaviour == "mute":
                        continue
                    if receiving:
                        if line != b".":
                            text.append(line.decode(errors="replace"))
                        else:
                            receiving = False
                            self.spoken.append("\n".join(text))
                            text = []
                            time.sleep(self.delay)
                            connection.sendall(b"225-1\r\n225 OK MESSAGE QUEUED\r\n")
                        continue
                    time.sleep(self.delay)
                    if line.upper().startswith(b"SPEAK"):
                        receiving = True
                        connection.sendall(b"230 OK RECEIVING DATA\r\n")
                    elif line.upper().startswith(b"QUIT"):
                        connection.sendall(b"231 HAPPY HACKING\r\n")
                        return
                    else:
                        connection.sendall(b"200 OK\r\n")
        except OSError:
            return

    def close(self):
        self._server.close()
        for connection in self._connections:
            connection.close()


def cover_left(n):
    """Cover n's left edge in window pixels: 120 + 840 (n - 1) twips, 15 a pixel."""
    return (120 + 840 * (n - 1)) // 15


def cover_probe(n):
    """A point on cover n clear of its digit and its border, in window pixels."""
    return cover_left(n) + 9, 184


def cover_digit(n):
    """The middle of cover n, where its digit stands, clear of its border and
    focus ring: x, y, width, height in window pixels."""
    return cover_left(n) + 14, 172, 21, 26


# The middle of "Prova Ancora", below where the searcher's feet can reach.
PROVA_ANCORA = (228, 360, 64, 12)


class Game:
    """The real game in a session, its window drawn, played by number keys
    and watched on screen; what it writes to standard error is kept."""

    WINDOW = "Trova la Vilp"

    def __init__(self, session, binary, arguments=(), extra_env=None):
        self.session = session
        self.stderr_path = os.path.join(session.root, f"game-{time.monotonic_ns()}.err")
        self.stderr = open(self.stderr_path, "wb")
        self.process = session.start_game([binary, *arguments], extra_env=extra_env,
                                          stderr=self.stderr)
        self.window = session.wait_for_window(self.WINDOW, timeout=60)
        session.focus_window(self.window)
        self.screen = Screen(session.env["DISPLAY"])
        # Mapped is not yet drawn: wait for the first cover's face.
        deadline = time.monotonic() + 20
        while self.screen.pixel(self.window, *cover_probe(1)) in (None, 0):
            if time.monotonic() > deadline:
                raise RuntimeError("the game's window was never drawn")
            time.sleep(0.02)
        self.drawn = time.monotonic()
        # "Prova Ancora" is hidden at start: what shows there then is the board.
        self._without_prova_ancora = self.screen.raw(self.window, *PROVA_ANCORA)[0]

    def cover_enabled(self, n):
        """Whether cover n can be picked: an enabled cover's digit is black,
        a disabled one's is its face greyed, far lighter on every face. Only
        for a cover not picked in this hunt: a picked one is hidden, and its
        slot shows in its place."""
        rows = self.screen.region(self.window, *cover_digit(n))
        return rows is not None and any(max(pixel) < 60 for row in rows for pixel in row)

    def prova_ancora_shown(self):
        return self.screen.raw(self.window, *PROVA_ANCORA)[0] != self._without_prova_ancora

    def pick(self, n, timeout=10.0):
        """Presses number key n once cover n can be picked; returns what
        press_cover does. The covers are disabled while a pick shows, and a
        key pressed then is dropped, so a pick waits for them, not for a
        clock: on a busy machine a pick's pauses end late. After a find they
        stay disabled until "Prova Ancora", which Return presses here, as a
        child at the keyboard would. A cover that cannot be picked within
        `timeout` s ends the test: nothing after it would tell more."""
        deadline = time.monotonic() + timeout
        pressed_prova_ancora = False
        while not self.cover_enabled(n):
            if time.monotonic() > deadline:
                raise RuntimeError(f"cover {n} could not be picked within {timeout:g} s")
            if not pressed_prova_ancora and self.prova_ancora_shown():
                self.session.key("Return")
                pressed_prova_ancora = True
            time.sleep(0.01)
        return self.press_cover(n)

    def press_cover(self, n, timeout=3.0):
        """Presses number key n at once, whether or not cover n can be
        picked; returns when it was pressed and how long the cover took to
        open on screen (None if it never did)."""
        x, y = cover_probe(n)
        before = self.screen.pixel(self.window, x, y)
        pressed = time.monotonic()
        self.session.key(str(n))
        while time.monotonic() - pressed < timeout:
            if self.screen.pixel(self.window, x, y) != before:
                return pressed, time.monotonic() - pressed
            time.sleep(0.005)
        return pressed, None

    def window_position(self):
        """Where the window's top left corner is on the screen."""
        return self.session.window_geometry(self.window)[2:]

    def errors(self):
        with open(self.stderr_path, encoding="utf-8", errors="replace") as f:
            return [line for line in f.read().splitlines() if line.strip()]

    def quit(self):
        """Closes the window as its close button does; returns the exit code.
        Not by Ctrl+Q: with accessibility on, Qt's bridge still holds that
        chord's key releases when the game ends, which the sanitizer build
        reports as a leak of Qt's (tst_wayland and the installed package's
        tests close by Ctrl+Q)."""
        self.session.close_window(self.window)
        code = self.process.wait(30)
        self.screen.close()
        return code


class _XImage(ctypes.Structure):
    """The start of Xlib's XImage, as far as reading its pixels needs."""
    _fields_ = [("width", ctypes.c_int), ("height", ctypes.c_int), ("xoffset", ctypes.c_int),
                ("format", ctypes.c_int), ("data", ctypes.c_void_p), ("byte_order", ctypes.c_int),
                ("bitmap_unit", ctypes.c_int), ("bitmap_bit_order", ctypes.c_int),
                ("bitmap_pad", ctypes.c_int), ("depth", ctypes.c_int), ("bytes_per_line", ctypes.c_int),
                ("bits_per_pixel", ctypes.c_int), ("red_mask", ctypes.c_ulong),
                ("green_mask", ctypes.c_ulong), ("blue_mask", ctypes.c_ulong),
                ("obdata", ctypes.c_void_p), ("create_image", ctypes.c_void_p),
                ("destroy_image", ctypes.c_void_p)]


class Screen:
    """Reads pixels of a window straight from the X server."""

    def __init__(self, display):
        self._x = ctypes.CDLL("libX11.so.6")
        self._x.XOpenDisplay.restype = ctypes.c_void_p
        self._x.XOpenDisplay.argtypes = [ctypes.c_char_p]
        self._x.XGetImage.restype = ctypes.c_void_p
        self._x.XGetImage.argtypes = [ctypes.c_void_p, ctypes.c_ulong, ctypes.c_int, ctypes.c_int,
                                      ctypes.c_uint, ctypes.c_uint, ctypes.c_ulong, ctypes.c_int]
        self._x.XGetPixel.restype = ctypes.c_ulong
        self._x.XGetPixel.argtypes = [ctypes.c_void_p, ctypes.c_int, ctypes.c_int]
        self._x.XFree.argtypes = [ctypes.c_void_p]
        self._x.XCloseDisplay.argtypes = [ctypes.c_void_p]
        self._display = self._x.XOpenDisplay(display.encode())
        if not self._display:
            raise RuntimeError(f"cannot open the X display {display}")

    def pixel(self, window, x, y):
        """The colour at (x, y) in the window, as 0xRRGGBB."""
        z_pixmap = 2
        image = self._x.XGetImage(self._display, int(window), x, y, 1, 1, 0xFFFFFFFF, z_pixmap)
        if not image:
            return None
        try:
            return self._x.XGetPixel(image, 0, 0) & 0xFFFFFF
        finally:
            # XDestroyImage is a C macro; XFree leaves the one-pixel buffer,
            # a few bytes for each look.
            self._x.XFree(image)

    def raw(self, window, x, y, width, height):
        """A rectangle of the window as the X server holds it: its bytes, four
        a pixel (blue, green, red, unused), and the length of a row."""
        z_pixmap = 2
        image = self._x.XGetImage(self._display, int(window), x, y, width, height, 0xFFFFFFFF, z_pixmap)
        if not image:
            return None, 0
        try:
            info = _XImage.from_address(image)
            if info.bits_per_pixel != 32:
                raise RuntimeError(f"{info.bits_per_pixel} bits a pixel: a 24-bit screen is needed")
            return ctypes.string_at(info.data, info.bytes_per_line * height), info.bytes_per_line
        finally:
            self._free_image(image)

    def region(self, window, x, y, width, height, step=1):
        """The pixels of a rectangle of the window, as rows of (r, g, b),
        every `step`th pixel of every `step`th row."""
        data, stride = self.raw(window, x, y, width, height)
        if data is None:
            return None
        rows = []
        for row in range(0, height, step):
            line = data[row * stride:row * stride + 4 * width]
            rows.append([(line[i + 2], line[i + 1], line[i]) for i in range(0, len(line), 4 * step)])
        return rows

    def _free_image(self, image):
        info = _XImage.from_address(image)
        # XDestroyImage is a C macro calling the image's own destroy function.
        destroy = ctypes.CFUNCTYPE(ctypes.c_int, ctypes.c_void_p)(info.destroy_image)
        destroy(image)

    def close(self):
        self._x.XCloseDisplay(self._display)
