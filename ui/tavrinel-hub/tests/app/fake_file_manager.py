#!/usr/bin/python3
"""The desktop's file manager on a private session bus: each ShowItems call
appends its URIs, one a line, to RECORD. READY is written once the name is
owned.

  fake_file_manager.py READY RECORD
"""
import sys

import dbus
import dbus.mainloop.glib
import dbus.service
from gi.repository import GLib

ready, record = sys.argv[1:3]


class FileManager(dbus.service.Object):
    @dbus.service.method("org.freedesktop.FileManager1", in_signature="ass", out_signature="")
    def ShowItems(self, uris, startup_id):
        with open(record, "a") as f:
            for uri in uris:
                f.write(str(uri) + "\n")


dbus.mainloop.glib.DBusGMainLoop(set_as_default=True)
bus = dbus.SessionBus()
name = dbus.service.BusName("org.freedesktop.FileManager1", bus)
manager = FileManager(bus, "/org/freedesktop/FileManager1")
open(ready, "w").close()
GLib.MainLoop().run()
