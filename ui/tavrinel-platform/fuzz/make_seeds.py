#!/usr/bin/python3
"""Writes the seed inputs of the bus, XSETTINGS and INCR fuzz targets:
the shapes the tests build, in the wire forms the peers send."""
import os
import struct

here = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus")


def write(target, name, data):
    os.makedirs(os.path.join(here, target), exist_ok=True)
    with open(os.path.join(here, target, name), "wb") as f:
        f.write(data)


def pad(b, n):
    return b + b"\0" * (-len(b) % n)


def s(text, at):
    """A string at offset `at`, aligned to 4."""
    raw = text.encode()
    head = b"\0" * (-at % 4)
    return head + struct.pack("<I", len(raw)) + raw + b"\0"


def g(text):
    raw = text.encode()
    return bytes([len(raw)]) + raw + b"\0"


def message(kind, serial, fields, signature, body):
    head = struct.pack("<cBBBII", b"l", kind, 0, 1, len(body), serial)
    out = b""
    for code, type_, value in fields + ([(8, "g", signature)] if signature else []):
        out = pad(out, 8) if out else out
        at = 16 + len(out) + 4
        item = bytes([code]) + g(type_)
        if type_ in "so":
            item += s(value, at)
        elif type_ == "g":
            item += g(value)
        elif type_ == "u":
            item += b"\0" * (-at % 4) + struct.pack("<I", value)
        out += item
    whole = head + struct.pack("<I", len(out)) + out
    return pad(whole, 8) + body


portal = [(7, "s", ":1.5"), (5, "u", 2)]
write("dbus-message", "read-reply.bin", message(2, 7, portal, "v", g("v") + g("u") + b"\0" + struct.pack("<I", 1)))
changed = s("org.gnome.desktop.interface", 0)
changed += s("enable-animations", len(changed))
changed += g("b") + b"\0" * (-(len(changed) + 3) % 4) + struct.pack("<I", 0)
write("dbus-message", "setting-changed.bin",
      message(4, 9, [(1, "o", "/org/freedesktop/portal/desktop"), (2, "s", "org.freedesktop.portal.Settings"),
                     (3, "s", "SettingChanged"), (7, "s", ":1.5")], "ssv", changed))
write("dbus-message", "error.bin",
      message(3, 8, portal + [(4, "s", "org.freedesktop.portal.Error.NotFound")], "s", s("not found", 0)))
read = s("org.freedesktop.appearance", 0)
read += s("color-scheme", len(read))
write("dbus-message", "read-call.bin",
      message(1, 3, [(1, "o", "/org/freedesktop/portal/desktop"), (2, "s", "org.freedesktop.portal.Settings"),
                     (3, "s", "Read"), (6, "s", "org.freedesktop.portal.Desktop")], "ss", read))
entry = pad(b"", 8) + s("a", 0) + g("i") + b"\0" * 2 + struct.pack("<I", 5)
write("dbus-message", "dict-reply.bin", message(2, 10, portal, "a{sv}", struct.pack("<I", len(entry)) + b"\0" * 4 + entry))


def setting(kind, name, value, big=False):
    e = ">" if big else "<"
    out = bytes([kind, 0]) + struct.pack(e + "H", len(name)) + pad(name.encode(), 4) + struct.pack(e + "I", 0)
    if kind == 0:
        out += struct.pack(e + "i", value)
    elif kind == 1:
        out += struct.pack(e + "I", len(value)) + pad(value.encode(), 4)
    else:
        out += struct.pack(e + "HHHH", *value)
    return out


def settings(items, big=False):
    e = ">" if big else "<"
    return bytes([1 if big else 0, 0, 0, 0]) + struct.pack(e + "II", 1, len(items)) + b"".join(
        setting(*i, big=big) for i in items)


items = [(1, "Net/ThemeName", "Adwaita-dark"), (0, "Gtk/EnableAnimations", 0), (2, "Net/Colour", (1, 2, 3, 4))]
write("xsettings", "little.bin", settings(items))
write("xsettings", "big.bin", settings(items, big=True))
write("xsettings", "light.bin", settings([(1, "Net/ThemeName", "Adwaita"), (0, "Gtk/EnableAnimations", 1)]))


def chunks(*parts, latin1=False):
    return bytes([1 if latin1 else 0]) + b"".join(bytes([len(p)]) + p for p in parts) + b"\0"


write("selection-incr", "utf8-split.bin", chunks("Привет".encode()[:3], "Привет".encode()[3:], "👍".encode()))
write("selection-incr", "invalid.bin", chunks(b"a\xff", b"\xc0\xafb", b"\xe2\x82"))
write("selection-incr", "nul.bin", chunks(b"ab\0cd"))
write("selection-incr", "latin1.bin", chunks(b"caf", b"\xe9", latin1=True))
write("selection-incr", "flood.bin", b"\0" + b"".join(bytes([127]) + b"x" * 127 for _ in range(10)) + b"\0")


def edit(first, length, text, wide=False, declared=None):
    raw = b"".join(struct.pack("<I", ord(c)) for c in text) if wide else text.encode() if isinstance(text, str) else text
    count = len(text) if declared is None else declared
    return struct.pack("<BhhHH", 1 if wide else 0, first, length, count, len(raw)) + raw


# ibus's own sequence for a' then space, a wide-character method, edits out of
# range, invalid bytes and code points, and one edit past the cap.
write("x11-preedit", "compose.bin", edit(0, 0, "a") + edit(0, 1, "á") + edit(0, 1, ""))
write("x11-preedit", "wide.bin", edit(0, 0, "日本", wide=True) + edit(1, 1, "語😀", wide=True))
write("x11-preedit", "ranges.bin", edit(-5, 3, "xy") + edit(30000, -2, "z") + edit(1, 32767, "w"))
write("x11-preedit", "invalid.bin", edit(0, 0, b"a\xff\xc0\xaf", declared=4)
      + struct.pack("<BhhHH", 1, 0, 0, 2, 8) + struct.pack("<II", 0xD800, 0x110000))
write("x11-preedit", "long.bin", edit(0, 0, "é" * 4000) + edit(4000, 0, "ü" * 200))
