#!/usr/bin/python3
"""Writes the seed corpora of the broker's fuzz targets from the protocol's and
the recent file's edge cases. Run from this folder; the detection seeds come
from tests/data/make_detect.py."""

import os
import struct


def frame(body):
    return struct.pack("<I", len(body)) + body


def write(name, files):
    os.makedirs(f"corpus/{name}", exist_ok=True)
    for file_name, data in files.items():
        with open(f"corpus/{name}/{file_name}", "wb") as f:
            f.write(data)


ID = struct.pack("<I", 42)
s = lambda t: struct.pack("<I", len(t.encode())) + t.encode()

write("broker-frame", {
    "ping": frame(b"\x01" + ID + b"\x07"),
    "hello": frame(b"\x01" + ID + b"\x01" + s("write") + struct.pack("<II", 7, 2) + s("ab" * 32) + b"\x07"),
    "open": frame(b"\x01" + ID + b"\x02" + struct.pack("<I", 2) + s("/d/a.docx") + s("/d/б.xlsx") + b"\x01" + s("write")),
    "snapshot": frame(b"\x01" + ID + b"\x0b" + s("w1") + struct.pack("<I", 1) + s("d1") + s("T") + b"\x00\x01\x00"),
    "documents": frame(b"\x02" + ID + b"\x06" + struct.pack("<I", 1) + s("s") + s("w") + s("d") + s("write") + s("t")
                       + b"\x01" + s("/p") + b"\x00\x01" + struct.pack("<Q", 9)),
    "opened": frame(b"\x02" + ID + b"\x04" + struct.pack("<I", 1) + s("/p") + b"\x00\x03"),
    "recent": frame(b"\x02" + ID + b"\x03" + struct.pack("<I", 1) + s("/p") + s("write") + s("t")
                    + struct.pack("<QI", 5, 1) + b"\x01"),
    "clients": frame(b"\x02" + ID + b"\x07" + struct.pack("<I", 1) + s("hub") + struct.pack("<I", 5)),
    "events": frame(b"\x03\x01") + frame(b"\x03\x02" + struct.pack("<I", 1) + s("/x")) + frame(b"\x03\x03\x00")
              + frame(b"\x03\x04" + struct.pack("<Q", 3)) + frame(b"\x03\x05" + s("d")),
    "zero-length": frame(b""),
    "too-large": struct.pack("<I", 0x1000001),
    "cut-body": struct.pack("<I", 10) + b"\x01",
    "not-utf8": frame(b"\x02" + ID + b"\x02" + struct.pack("<I", 1) + b"\xff"),
    "list-too-long": frame(b"\x03\x02" + struct.pack("<I", 5) + b"\x00" * 4),
    "capped-4097": frame(b"\x02" + ID + b"\x06" + struct.pack("<I", 4097)),
})

write("recent-tsv", {
    "header-only": b"path\tapp\ttitle\tlast_opened\tcount\tpinned\n",
    "entries": b"path\tapp\ttitle\tlast_opened\tcount\tpinned\n/d/a.txt\twrite\tA\t100\t3\t1\n"
               b"/d/b.xlsx\tvizaza\tB\t+200\t\t0\r\n/d/c\twrite\tC\t-1\t0\ttrue\textra\n",
    "short-lines": b"h\n/d/a\twrite\n\n/d/b\tw\tt\t1\t1\n",
    "no-header": b"/d/a.txt\twrite\tA\t100\t3\t1\n",
    "overflow": b"h\n/d/a\twrite\tA\t99999999999999999999\t4294967296\t1\n",
})


# Whole sessions for broker-session: a greeting with the fuzz target's nonce
# "n", then requests of every kind.
def call(body):
    return frame(b"\x01" + ID + body)


HELLO = call(b"\x01" + s("write") + struct.pack("<II", 7, 2) + s("n") + b"\x01")
write("broker-session", {
    "greeting-only": HELLO,
    "wrong-nonce": call(b"\x01" + s("write") + struct.pack("<II", 7, 2) + s("x") + b"\x01"),
    "ping-first": call(b"\x07"),
    "recent": HELLO + call(b"\x03" + s("/d/a.docx") + s("write") + s("a")) + call(b"\x04" + struct.pack("<I", 5000))
    + call(b"\x05" + s("/d/a.docx") + b"\x01") + call(b"\x06" + s("/d/a.docx")),
    "registry": HELLO + call(b"\x0b" + s("w1") + struct.pack("<I", 1) + s("d1") + s("T") + b"\x01" + s("/d/t.docx")
                             + b"\x00\x01") + call(b"\x0a" + struct.pack("<I", 1) + s("/d/r.tar.gz")) + call(b"\x09")
    + call(b"\x0c") + call(b"\x0d" + s("d1")) + call(b"\x0e"),
    "open": HELLO + call(b"\x02" + struct.pack("<I", 3) + s("/d/a.docx") + s("/d/c.xlsx") + s("/d/x.zzz") + b"\x01"
                         + s("vizaza")) + call(b"\x08" + s("hub") + b"\x01" + s("tpl")) + call(b"\x08" + s("sheets") + b"\x00"),
    "duplicate-hello": HELLO + HELLO + call(b"\x0f"),
    "cut": HELLO + call(b"\x07")[:6],
})
