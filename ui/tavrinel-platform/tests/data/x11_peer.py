#!/usr/bin/python3
"""Another X client for the window tests.

  delete WINDOW   sends WM_DELETE_WINDOW as a window manager would
  motions N       moves the pointer N times in one burst
"""
import sys

from Xlib import X, display, protocol
from Xlib.ext import xtest


def delete(d, window_id):
    window = d.create_resource_object("window", window_id)
    protocols = d.intern_atom("WM_PROTOCOLS")
    delete_atom = d.intern_atom("WM_DELETE_WINDOW")
    event = protocol.event.ClientMessage(
        window=window, client_type=protocols, data=(32, [delete_atom, X.CurrentTime, 0, 0, 0]))
    window.send_event(event, event_mask=0)
    d.sync()


def motions(d, count):
    # Queued before the window reads any of them: one flush at the end.
    for i in range(count):
        xtest.fake_input(d, X.MotionNotify, x=50 + i % 200, y=60 + i % 100)
    d.sync()


def main():
    d = display.Display()
    if sys.argv[1] == "delete":
        delete(d, int(sys.argv[2], 0))
    elif sys.argv[1] == "motions":
        motions(d, int(sys.argv[2]))


main()
