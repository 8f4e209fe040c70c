"""A stand-in for the desktop's settings portal (org.freedesktop.portal.Desktop,
its org.freedesktop.portal.Settings interface) on the session bus: a
python-dbusmock template holding the settings a test gives it.

    python3 -m dbusmock -t settings_portal.py -p PARAMETERS

PARAMETERS is JSON: "settings", a list of [GROUP, KEY, TYPE, VALUE], TYPE a
GVariant type (u, b or d) and VALUE as text; "read_only": true plays an
older portal, which has Read (its value wrapped in one more variant) but no
ReadOne; "answer_after": SECONDS a portal busy elsewhere, each answer that
long after its question while it goes on taking others; "answer": false a
portal that takes its name and never answers. Its mock interface's
Change(GROUP, KEY, TYPE, VALUE) changes a setting and announces it with
SettingChanged, as a portal does when the desktop's settings change, and
returns once it has.

A method dbusmock makes (AddMethod) answers as its code returns, and one
that sleeps stops the whole mock meanwhile; so ReadOne, Read and ReadAll are
this template's own, holding their reply as dbus-python lets a method do
(async_callbacks) to give it later, or never.
"""

import dbus
import dbus.service
from dbusmock import MOCK_IFACE
from gi.repository import GLib

BUS_NAME = "org.freedesktop.portal.Desktop"
MAIN_OBJ = "/org/freedesktop/portal/desktop"
MAIN_IFACE = "org.freedesktop.portal.Settings"
SYSTEM_BUS = False


def value(kind, text):
    if kind == "b":
        return dbus.Boolean(text.lower() == "true")
    if kind == "u":
        return dbus.UInt32(int(text))
    return dbus.Double(float(text))


def load(mock, parameters):
    mock.settings = {(group, key): value(kind, text) for group, key, kind, text in parameters.get("settings", [])}
    mock.read_only = bool(parameters.get("read_only", False))
    mock.answer_after = float(parameters.get("answer_after", 0.0))
    mock.answers = bool(parameters.get("answer", True))
    mock.AddProperty(MAIN_IFACE, "version", dbus.UInt32(1 if mock.read_only else 2))


def _answer(mock, reply, *values):
    """Replies now, later, or never, as the portal played does."""
    if not mock.answers:
        return
    if mock.answer_after:
        GLib.timeout_add(int(mock.answer_after * 1000), lambda: reply(*values) and False)
    else:
        reply(*values)


def _setting(mock, group, key, reply, error, levels):
    if (group, key) not in mock.settings:
        _answer(mock, error, dbus.exceptions.DBusException("Requested setting not found",
                                                           name="org.freedesktop.portal.Error.NotFound"))
        return
    # The reply's variant is the first level; an older portal's Read adds one.
    found = mock.settings[(group, key)]
    _answer(mock, reply, type(found)(found, variant_level=levels))


@dbus.service.method(MAIN_IFACE, in_signature="ss", out_signature="v", async_callbacks=("reply", "error"))
def ReadOne(self, group, key, reply, error):
    if self.read_only:
        # What a portal without it says at once, busy or not.
        error(dbus.exceptions.DBusException(f"No such method 'ReadOne' in interface '{MAIN_IFACE}'",
                                            name="org.freedesktop.DBus.Error.UnknownMethod"))
        return
    _setting(self, group, key, reply, error, levels=1)


@dbus.service.method(MAIN_IFACE, in_signature="ss", out_signature="v", async_callbacks=("reply", "error"))
def Read(self, group, key, reply, error):
    _setting(self, group, key, reply, error, levels=2 if self.read_only else 1)


@dbus.service.method(MAIN_IFACE, in_signature="as", out_signature="a{sa{sv}}", async_callbacks=("reply", "error"))
def ReadAll(self, groups, reply, error):
    found = {}
    for (group, key), setting in self.settings.items():
        found.setdefault(group, dbus.Dictionary({}, signature="sv"))[key] = setting
    _answer(self, reply, dbus.Dictionary(found, signature="sa{sv}"))


@dbus.service.method(MOCK_IFACE, in_signature="ssss", out_signature="")
def Change(self, group, key, kind, text):
    self.settings[(group, key)] = value(kind, text)
    self.EmitSignal(MAIN_IFACE, "SettingChanged", "ssv", [group, key, self.settings[(group, key)]])
