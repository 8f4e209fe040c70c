#!/usr/bin/python3
"""Runs a command on a private desktop, the tests' own (session.py): its own
X server, runtime folder and home, and a session bus that can start the
accessibility bus and nothing else. Returns the command's exit code once
everything the session started, the command's leftovers too, has ended.

    run.py [--screen WxHxD] [--window-manager] [--accessibility] [--speech] [--sound] -- COMMAND...

--window-manager starts Openbox first and waits until it is ready for
windows; --accessibility switches the accessibility bus on, as a desktop
with assistive technology does; --speech lets speech-dispatcher start on
demand; --sound starts the tests' private sound server first (voice.py:
PulseAudio, or PipeWire where the machine plays through it, with one null
sink), which PULSE_SERVER names.
"""

import argparse
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
from harness.session import Session  # noqa: E402
from harness.voice import SoundServer  # noqa: E402


def main():
    parser = argparse.ArgumentParser(description="Runs a command on a private desktop.")
    parser.add_argument("--screen", default="1280x1024x24", help="the X screen, WIDTHxHEIGHTxDEPTH")
    parser.add_argument("--window-manager", action="store_true", help="start Openbox first")
    parser.add_argument("--accessibility", action="store_true", help="switch the accessibility bus on")
    parser.add_argument("--speech", action="store_true", help="let speech-dispatcher start on demand")
    parser.add_argument("--sound", action="store_true", help="start the private sound server first")
    parser.add_argument("command", nargs=argparse.REMAINDER, help="-- COMMAND [ARGUMENT...]")
    options = parser.parse_args()
    command = options.command[1:] if options.command[:1] == ["--"] else options.command
    if not command:
        parser.error("no command given")
    with Session(accessibility=options.accessibility, screen=options.screen, speech=options.speech) as session:
        if options.window_manager:
            session.start_window_manager()
        if options.sound:
            SoundServer(session)
        code = subprocess.run(command, env=session.env).returncode
    # Ended by a signal: as a shell tells it.
    return 128 + -code if code < 0 else code


if __name__ == "__main__":
    sys.exit(main())
