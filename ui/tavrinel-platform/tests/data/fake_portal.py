#!/usr/bin/python3
"""The desktop portal's settings, as a test stand-in on the session bus.

  fake_portal.py READY SCHEME ANIMATIONS [silent]

SCHEME is a number for color-scheme or "none"; ANIMATIONS is "true", "false"
or "none" for enable-animations ("none" answers NotFound). "silent" never
answers. READY is written once the name is owned. SIGUSR1 flips the scheme
between 0 and 1 and sends SettingChanged.
"""
import signal
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ready, scheme, animations = sys.argv[1:4]
silent = len(sys.argv) > 4 and sys.argv[4] == "silent"
values = {}
if scheme != "none":
    values[("org.freedesktop.appearance", "color-scheme")] = dbus.UInt32(int(scheme), variant_level=1)
if animations != "none":
    values[("org.gnome.desktop.interface", "enable-animations")] = dbus.Boolean(animations == "true", variant_level=1)


class Settings(dbus.service.Object):
    # As the real portal does, Read answers a variant inside a variant.
    @dbus.service.method("org.freedesktop.portal.Settings", in_signature="ss", out_signature="v",
                         async_callbacks=("ok", "fail"))
    def Read(self, name_space, key, ok, fail):
        if silent:
            return
        value = values.get((str(name_space), str(key)))
        if value is None:
            fail(dbus.exceptions.DBusException("not found", name="org.freedesktop.portal.Error.NotFound"))
        else:
            ok(value)

    @dbus.service.signal("org.freedesktop.portal.Settings", signature="ssv")
    def SettingChanged(self, name_space, key, value):
        pass


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.portal.Desktop", bus)
settings = Settings(bus, "/org/freedesktop/portal/desktop")


def flip():
    key = ("org.freedesktop.appearance", "color-scheme")
    now = 1 - int(values.get(key, 0))
    values[key] = dbus.UInt32(now, variant_level=1)
    settings.SettingChanged(key[0], key[1], dbus.UInt32(now, variant_level=1))
    return True


GLib.unix_signal_add(GLib.PRIORITY_DEFAULT, signal.SIGUSR1, flip)
open(ready, "w").close()
GLib.MainLoop().run()
