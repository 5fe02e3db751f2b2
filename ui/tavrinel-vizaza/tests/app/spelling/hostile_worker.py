#!/usr/bin/python3
"""A stand-in spelling worker that answers a Load with one dictionary and
misbehaves at every other request as MODE says: `hostile_worker.py MODE PIDFILE`.
Its pid goes to PIDFILE first."""

import os
import struct
import sys
import time


def read_exact(n):
    data = b""
    while len(data) < n:
        chunk = sys.stdin.buffer.read(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def request():
    head = read_exact(4)
    if head is None:
        return None
    (n,) = struct.unpack("<I", head)
    return read_exact(n)


def send(body):
    sys.stdout.buffer.write(struct.pack("<I", len(body)) + body)
    sys.stdout.buffer.flush()


def header(ident, kind):
    return b"ZQSS" + struct.pack("<IQB", 3, ident, kind)


def first_cell(frame):
    # Check: the cell list after the 17-byte header.
    at = 17
    (count,) = struct.unpack_from("<I", frame, at)
    at += 4
    ident, row, col, start, n = struct.unpack_from("<QIIII", frame, at)
    at += 24
    return ident, row, col, start, frame[at : at + n]


def main():
    mode, pidfile = sys.argv[1], sys.argv[2]
    with open(pidfile, "a") as f:
        f.write("%d\n" % os.getpid())
    if mode == "chatter":
        sys.stdout.buffer.write(b"worker starting\n")
        sys.stdout.buffer.flush()
    while True:
        frame = request()
        if frame is None:
            return
        (ident,) = struct.unpack_from("<Q", frame, 8)
        if frame[16] == 0:
            # Load: one dictionary, a source, no user words.
            send(header(ident, 1) + struct.pack("<IBQQI", 1, 1, 1, 0, 0))
            continue
        if mode == "die":
            os._exit(3)
        elif mode == "hang":
            time.sleep(3600)
        elif mode == "garbage":
            send(b"ZQSS" + os.urandom(200))
        elif mode == "oversized":
            sys.stdout.buffer.write(struct.pack("<I", 0x100001) + b"\0" * 4096)
            sys.stdout.buffer.flush()
            time.sleep(3600)
        elif mode == "cut":
            sys.stdout.buffer.write(struct.pack("<I", 100) + b"ZQSS")
            sys.stdout.buffer.flush()
            return
        elif mode == "suggestions":
            # The first cell misspelt whole, with a mebibyte of suggestions.
            cid, row, col, start, text = first_cell(frame)
            cell = struct.pack("<QIII", cid, row, col, start) + struct.pack("<I", len(text)) + text
            words = [("s%04d" % i).encode() + b"x" * 990 for i in range(1040)]
            body = header(ident, 2) + struct.pack("<IB", 1, 1) + struct.pack("<I", 1) + cell
            body += struct.pack("<II", start, len(text)) + struct.pack("<I", len(words))
            body += b"".join(struct.pack("<I", len(w)) + w for w in words)
            send(body[: 0x100000])
        else:
            send(header(ident, 0) + struct.pack("<B", 4))


if __name__ == "__main__":
    main()
