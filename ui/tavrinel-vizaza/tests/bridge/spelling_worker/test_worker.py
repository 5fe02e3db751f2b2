#!/usr/bin/python3
"""A stand-in spelling worker for the supervisor's tests:
`test_worker.py MODE PIDFILE [ARG]` reads request frames and answers as
MODE says. Every mode first writes its pid and whether the lease variable
reached it to PIDFILE."""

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
    frame = read_exact(n)
    (ident,) = struct.unpack("<Q", frame[8:16])
    return ident


def send(body):
    sys.stdout.buffer.write(struct.pack("<I", len(body)) + body)
    sys.stdout.buffer.flush()


def failure(ident, code):
    send(b"ZQSS" + struct.pack("<IQBB", 3, ident, 0, code))


def main():
    mode, pidfile = sys.argv[1], sys.argv[2]
    arg = sys.argv[3] if len(sys.argv) > 3 else ""
    with open(pidfile, "a") as f:
        f.write("%d %s\n" % (os.getpid(), "lease" if "QUOBRIX_SPELLING_LEASE_FD" in os.environ else "no-lease"))
    if mode == "chatter":
        # Bytes before the first frame: a length far past the limit.
        sys.stdout.buffer.write(b"hello, world\n")
        sys.stdout.buffer.flush()
    while True:
        ident = request()
        if ident is None:
            return
        if mode == "fail":
            failure(ident, int(arg))
        elif mode == "once":
            # Ends a moment after its answer, while idle.
            failure(ident, 4)
            time.sleep(0.2)
            return
        elif mode == "late":
            time.sleep(float(arg))
            failure(ident, 4)
        elif mode == "die":
            os._exit(3)
        elif mode == "garbage":
            send(b"ZQSS" + b"\xff" * 40)
        elif mode == "empty":
            send(b"")
        elif mode == "cut":
            sys.stdout.buffer.write(struct.pack("<I", 100) + b"ZQSS")
            sys.stdout.buffer.flush()
            return
        elif mode == "stale":
            failure(ident + 7, 4)
        else:
            failure(ident, 4)


if __name__ == "__main__":
    main()
