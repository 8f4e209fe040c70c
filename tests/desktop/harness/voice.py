"""What the real voice needs in a private Session, and how a test hears it.

    with Session(accessibility=False, speech=True) as session:
        sound = Sound(session)           # a sound server, one null sink, recorded
        speech = SpeechLog(session)      # speech-dispatcher's config and log
        game = Game(session, binary)     # speech-dispatcher starts on demand

The sound server (PulseAudio, or a private PipeWire where the machine plays
through PipeWire) and the recorder are started through the session, and
speech-dispatcher inherits the session's marker from the game that starts
it, so the session ends all of them when it closes.
"""

import array
import os
import re
import shutil
import socket
import subprocess
import threading
import time

RATE = 16000  # samples a second, one channel, 16 bits


SINK = "vilp"  # the null sink everything plays to, recorded from SINK.monitor


def sound_server():
    """The private sound server this machine can run, and the only place
    that chooses it: "pulseaudio" where PulseAudio is installed, otherwise
    "pipewire" where PipeWire, its session manager WirePlumber and
    pipewire-pulse are, as on a desktop that plays through PipeWire (whose
    pipewire-pulse conflicts with pulseaudio). Both speak PulseAudio's
    protocol, so the game, speech-dispatcher and the recorder see no
    difference."""
    if shutil.which("pulseaudio"):
        return "pulseaudio"
    pipewire = ("pipewire", "wireplumber", "pipewire-pulse")
    if all(shutil.which(program) for program in pipewire):
        return "pipewire"
    raise RuntimeError("no sound server for the tests: install pulseaudio, or "
                       "pipewire-pulse and wireplumber (debian/control lists both ways)")


# WirePlumber looks for no sound card, camera or Bluetooth device: the only
# sink is the null sink. A WirePlumber configured in Lua (0.4, whose own
# configuration has main.lua.d) reads the Lua files, and one configured in
# SPA-JSON (0.5 and later) the profiles; the latter warns of Lua files, so
# they are written only for the former. The Lua files run in the order of
# their names, from every configuration folder: after the package's
# 50-*-config.lua, which switch the monitors on, and before its
# 90-enable-all.lua, which starts them.
_WIREPLUMBER_LUA = any(os.path.isdir(os.path.join(d, "wireplumber", "main.lua.d"))
                       for d in ("/usr/share", "/usr/local/share", "/etc"))
_WIREPLUMBER_CONFIG = {
    "main.lua.d/60-vilp-no-devices.lua":
        "-- Written by the test: no device of the machine, only the null sink.\n"
        "alsa_monitor.enabled = false\nv4l2_monitor.enabled = false\nlibcamera_monitor.enabled = false\n",
    "bluetooth.lua.d/60-vilp-no-devices.lua":
        "-- Written by the test: no device of the machine, only the null sink.\n"
        "bluez_monitor.enabled = false\n",
    "wireplumber.conf.d/90-vilp-no-devices.conf":
        "# Written by the test: no device of the machine, only the null sink.\n"
        "wireplumber.profiles = {\n  main = {\n    hardware.audio = disabled\n"
        "    hardware.bluetooth = disabled\n    hardware.video-capture = disabled\n  }\n}\n",
}


class SoundServer:
    """A private sound server, chosen by sound_server(), whose only output
    is one null sink, SINK, the default sink. It listens in the session's
    own runtime folder and keeps its state in the session's home, so the
    user's own sound server goes on playing, untouched; PULSE_SERVER points
    the session at it."""

    def __init__(self, session):
        self.session = session
        self.kind = sound_server()
        self.folder = os.path.join(session.root, "sound")
        os.mkdir(self.folder, 0o700)
        self.log_path = os.path.join(self.folder, self.kind + ".log")
        self.log = open(self.log_path, "wb")
        if self.kind == "pulseaudio":
            self._start_pulseaudio()
        else:
            self._start_pipewire()
        os.environ["PULSE_SERVER"] = session.env["PULSE_SERVER"]
        self._wait(lambda: f"Default Sink: {SINK}\n" in self._pactl("info"),
                   f"{SINK} as the default sink of {self.kind}")

    def _start_pulseaudio(self):
        socket = os.path.join(self.folder, "native")
        # -n: none of the desktop's default modules, so no real sound card
        # is touched; the null sink is the default sink, being the only one.
        self.session.spawn(["pulseaudio", "-n", "--daemonize=no", "--exit-idle-time=-1",
                            "--use-pid-file=no",
                            "-L", f"module-native-protocol-unix auth-anonymous=1 socket={socket}",
                            "-L", f"module-null-sink sink_name={SINK}",
                            "--log-target=stderr"],
                           stdout=self.log, stderr=self.log)
        self.session.env["PULSE_SERVER"] = "unix:" + socket
        self._wait(lambda: "Server Name:" in self._pactl("info"), "PulseAudio")

    def _start_pipewire(self):
        session = self.session
        config = session.env["XDG_CONFIG_HOME"]
        for name, text in _WIREPLUMBER_CONFIG.items():
            if name.endswith(".lua") != _WIREPLUMBER_LUA:
                continue
            path = os.path.join(config, "wireplumber", name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, "w") as f:
                f.write(text)
        runtime = session.env["XDG_RUNTIME_DIR"]
        # No display: PipeWire's bell module would ring the session's X
        # server's bell through it.
        quiet = {"stdout": self.log, "stderr": self.log, "unset": ("DISPLAY",)}
        session.spawn(["pipewire"], **quiet)
        self._wait(lambda: os.path.exists(os.path.join(runtime, "pipewire-0")), "PipeWire")
        session.spawn(["wireplumber"], **quiet)
        session.spawn(["pipewire-pulse"], **quiet)
        # pipewire-pulse's socket, where PulseAudio's clients look for it.
        session.env["PULSE_SERVER"] = "unix:" + os.path.join(runtime, "pulse", "native")
        self._wait(lambda: "Server Name:" in self._pactl("info"), "pipewire-pulse")
        # The null sink comes first, then becomes the default: WirePlumber
        # would otherwise keep pipewire-pulse's stand-in sink, which it adds
        # while there is none, or choose between the two itself.
        if SINK not in self._pactl("list", "short", "sinks").split():
            self._pactl("load-module", "module-null-sink", f"sink_name={SINK}", check=True)
        self._pactl("set-default-sink", SINK, check=True)

    def _pactl(self, *arguments, check=False):
        done = subprocess.run(["pactl", *arguments], env=self.session.env, stdin=subprocess.DEVNULL,
                              capture_output=True, text=True, timeout=30)
        if check and done.returncode:
            raise RuntimeError(f"pactl {' '.join(arguments)} on {self.kind} failed: "
                               f"{done.stderr.strip()}{self._log_tail()}")
        return done.stdout if done.returncode == 0 else ""

    def _wait(self, ready, what, timeout=20):
        deadline = time.monotonic() + timeout
        while not ready():
            if time.monotonic() > deadline:
                raise RuntimeError(f"{what} did not start within {timeout} s{self._log_tail()}")
            time.sleep(0.05)

    def _log_tail(self):
        self.log.flush()
        with open(self.log_path, errors="replace") as f:
            lines = f.read().splitlines()[-15:]
        return "".join("\n  " + line for line in lines)


class Sound:
    """A private sound server (SoundServer) and a recording of everything
    played to its null sink, each piece stamped with when it arrived."""

    def __init__(self, session):
        self.session = session
        self.server = SoundServer(session)
        self._chunks = []  # (arrival time, samples)
        self._lock = threading.Lock()
        self._recorder = session.spawn(
            ["parec", "-d", f"{SINK}.monitor", "--raw", "--format=s16le", f"--rate={RATE}",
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
