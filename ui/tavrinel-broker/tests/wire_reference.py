#!/usr/bin/python3
"""An encoder of the broker's messages written from the protocol's tables alone.

Reads one JSON message per line (field names as the tables give them) and
prints the hexadecimal body of each, one per line.
Usage: wire_reference.py IN.jsonl OUT.txt
"""

import json
import struct
import sys

DOCUMENT_STATE = [("document_id", "str"), ("title", "str"), ("path", "opt"), ("dirty", "bool"), ("active", "bool")]
LIVE_DOCUMENT = [("session_id", "str"), ("window_id", "str"), ("document_id", "str"), ("app", "str"),
                 ("title", "str"), ("path", "opt"), ("dirty", "bool"), ("active", "bool"), ("last_active", "u64")]
RECENT = [("path", "str"), ("app", "str"), ("title", "str"), ("last_opened", "u64"), ("count", "u32"),
          ("pinned", "bool")]
OPENED = [("path", "str"), ("app", "opt"), ("how", "how")]
CLIENT_INFO = [("app", "str"), ("pid", "u32")]

REQUESTS = {
    "Hello": (1, [("app", "str"), ("pid", "u32"), ("version", "u32"), ("nonce", "str"), ("events", "bool")]),
    "Open": (2, [("paths", "strs"), ("app", "opt")]),
    "Touch": (3, [("path", "str"), ("app", "str"), ("title", "str")]),
    "Recent": (4, [("limit", "u32")]),
    "Pin": (5, [("path", "str"), ("pinned", "bool")]),
    "Remove": (6, [("path", "str")]),
    "Ping": (7, []),
    "Activated": (9, []),
    "DocumentPaths": (10, [("paths", "strs")]),
    "NewDocument": (8, [("app", "str"), ("template", "opt")]),
    "DocumentSnapshot": (11, [("window_id", "str"), ("documents", ("list", DOCUMENT_STATE))]),
    "LiveDocuments": (12, []),
    "FocusDocument": (13, [("document_id", "str")]),
    "Clients": (14, []),
    "Stop": (15, []),
    "Quit": (16, []),
}
REPLIES = {
    "Ok": (1, []),
    "Error": (2, [("message", "str")]),
    "Recent": (3, [("entries", ("list", RECENT))]),
    "Documents": (6, [("documents", ("list", LIVE_DOCUMENT))]),
    "Opened": (4, [("outcomes", ("list", OPENED))]),
    "Pong": (5, [("pid", "u32")]),
    "Clients": (7, [("clients", ("list", CLIENT_INFO))]),
}
EVENTS = {
    "RecentChanged": (1, []),
    "OpenPaths": (2, [("paths", "strs")]),
    "NewDocument": (3, [("template", "opt")]),
    "DocumentsChanged": (4, [("generation", "u64")]),
    "FocusDocument": (5, [("document_id", "str")]),
    "Quit": (6, []),
}
HOW = {"Forwarded": 1, "Spawned": 2, "Unknown": 3, "Failed": 4}


def text(s):
    b = s.encode("utf-8")
    return struct.pack("<I", len(b)) + b


def field(kind, value):
    if kind == "u8":
        return struct.pack("<B", value)
    if kind == "u32":
        return struct.pack("<I", value)
    if kind == "u64":
        return struct.pack("<Q", value)
    if kind == "bool":
        return b"\x01" if value else b"\x00"
    if kind == "str":
        return text(value)
    if kind == "strs":
        return struct.pack("<I", len(value)) + b"".join(text(s) for s in value)
    if kind == "opt":
        return b"\x00" if value is None else b"\x01" + text(value)
    if kind == "how":
        return struct.pack("<B", HOW[value])
    _, record = kind
    return struct.pack("<I", len(value)) + b"".join(fields(record, item) for item in value)


def fields(table, obj):
    return b"".join(field(kind, obj[name]) for name, kind in table)


def encode(msg):
    if msg["kind"] == "request":
        tag, table = REQUESTS[msg["case"]]
        return struct.pack("<BIB", 1, msg["id"], tag) + fields(table, msg)
    if msg["kind"] == "reply":
        tag, table = REPLIES[msg["case"]]
        return struct.pack("<BIB", 2, msg["id"], tag) + fields(table, msg)
    tag, table = EVENTS[msg["case"]]
    return struct.pack("<BB", 3, tag) + fields(table, msg)


def main():
    with open(sys.argv[1], encoding="utf-8") as src, open(sys.argv[2], "w") as out:
        for line in src:
            out.write(encode(json.loads(line)).hex() + "\n")


main()
