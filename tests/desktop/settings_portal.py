#!/usr/bin/python3
"""A stand-in for the desktop's settings portal (org.freedesktop.portal.Desktop,
its org.freedesktop.portal.Settings interface) on the session bus, holding
the settings a test gives it.

    settings_portal.py [--read-only] [--answer-after SECONDS] [GROUP KEY TYPE VALUE]...

TYPE is a GVariant type: u, b or d. --read-only plays an older portal, which
has Read (its value wrapped in one more variant) but no ReadOne.
--answer-after plays a portal busy elsewhere: each answer comes that long
after its question. It prints
"ready" once it owns the portal's name. Each line on its standard input,
"GROUP KEY TYPE VALUE", changes a setting and announces it with
SettingChanged, as a portal does when the desktop's settings change; it
prints "changed" when it has.
"""

import sys

from gi.repository import Gio, GLib

SETTINGS = """
<node>
  <interface name="org.freedesktop.portal.Settings">
    <method name="ReadAll">
      <arg type="as" name="groups" direction="in"/>
      <arg type="a{sa{sv}}" name="value" direction="out"/>
    </method>
    <method name="Read">
      <arg type="s" name="group" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
    {read_one}
    <signal name="SettingChanged">
      <arg type="s" name="group"/>
      <arg type="s" name="key"/>
      <arg type="v" name="value"/>
    </signal>
    <property name="version" type="u" access="read"/>
  </interface>
</node>
"""
READ_ONE = """
    <method name="ReadOne">
      <arg type="s" name="group" direction="in"/>
      <arg type="s" name="key" direction="in"/>
      <arg type="v" name="value" direction="out"/>
    </method>
"""
PATH = "/org/freedesktop/portal/desktop"


def value(kind, text):
    if kind == "b":
        return GLib.Variant("b", text.lower() == "true")
    if kind == "u":
        return GLib.Variant("u", int(text))
    return GLib.Variant(kind, float(text))


def main():
    args = sys.argv[1:]
    read_only = bool(args) and args[0] == "--read-only"
    if read_only:
        args = args[1:]
    delay = 0.0
    if args[:1] == ["--answer-after"]:
        delay = float(args[1])
        args = args[2:]
    settings = {}
    for i in range(0, len(args), 4):
        group, key, kind, text = args[i:i + 4]
        settings[(group, key)] = value(kind, text)

    info = Gio.DBusNodeInfo.new_for_xml(SETTINGS.replace("{read_one}", "" if read_only else READ_ONE))
    interface = info.interfaces[0]
    bus = Gio.bus_get_sync(Gio.BusType.SESSION, None)
    loop = GLib.MainLoop()

    def call(connection, sender, path, iface, method, parameters, invocation):
        if delay:
            GLib.timeout_add(int(delay * 1000), lambda: answer(method, parameters, invocation) and False)
        else:
            answer(method, parameters, invocation)

    def answer(method, parameters, invocation):
        if method == "ReadAll":
            groups = {}
            for (group, key), v in settings.items():
                groups.setdefault(group, {})[key] = v
            invocation.return_value(GLib.Variant("(a{sa{sv}})", (groups,)))
            return
        group, key = parameters.unpack()
        if (group, key) not in settings:
            invocation.return_dbus_error("org.freedesktop.portal.Error.NotFound",
                                         "Requested setting not found")
            return
        v = settings[(group, key)]
        # An older portal's Read hands the value wrapped in one more variant.
        if method == "Read" and read_only:
            v = GLib.Variant("v", v)
        invocation.return_value(GLib.Variant("(v)", (v,)))

    def get_property(connection, sender, path, iface, name):
        return GLib.Variant("u", 1 if read_only else 2)

    bus.register_object(PATH, interface, call, get_property, None)

    def changed(source, condition):
        line = sys.stdin.readline()
        if not line:
            loop.quit()
            return False
        group, key, kind, text = line.split()
        settings[(group, key)] = value(kind, text)
        bus.emit_signal(None, PATH, "org.freedesktop.portal.Settings", "SettingChanged",
                        GLib.Variant("(ssv)", (group, key, settings[(group, key)])))
        bus.flush_sync(None)
        print("changed", flush=True)
        return True

    def owned(connection, name):
        print("ready", flush=True)

    Gio.bus_own_name_on_connection(bus, "org.freedesktop.portal.Desktop", Gio.BusNameOwnerFlags.NONE,
                                   owned, lambda *a: loop.quit())
    GLib.io_add_watch(sys.stdin, GLib.IO_IN | GLib.IO_HUP, changed)
    loop.run()


if __name__ == "__main__":
    main()
