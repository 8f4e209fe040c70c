#!/usr/bin/python3
"""Owns a name on the session bus for as long as its standard input stays
open, as a service does while it runs; prints "owned" once it has it.

    bus_name.py NAME
"""

import sys

from gi.repository import Gio, GLib


def main():
    loop = GLib.MainLoop()
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    Gio.bus_own_name_on_connection(bus, sys.argv[1], Gio.BusNameOwnerFlags.NONE,
                                   lambda *a: print("owned", flush=True), lambda *a: loop.quit())
    GLib.io_add_watch(GLib.IOChannel.unix_new(sys.stdin.fileno()), GLib.PRIORITY_DEFAULT,
                      GLib.IO_IN | GLib.IO_HUP, lambda *a: loop.quit() or False)
    loop.run()


if __name__ == "__main__":
    main()
