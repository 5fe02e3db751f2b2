"""A client of the broker written from its wire tables: Hello with the
profile's nonce, then the request; replies decoded field by field
(little-endian, texts with a 32-bit length)."""
import os
import socket
import stat
import struct

LIVE_DOCUMENT = [("session_id", "str"), ("window_id", "str"), ("document_id", "str"), ("app", "str"),
                 ("title", "str"), ("path", "opt"), ("dirty", "bool"), ("active", "bool"), ("last_active", "u64")]
RECENT = [("path", "str"), ("app", "str"), ("title", "str"), ("last_opened", "u64"), ("count", "u32"),
          ("pinned", "bool")]
REPLIES = {1: ("Ok", []), 2: ("Error", [("message", "str")]), 3: ("Recent", [("entries", RECENT)]),
           6: ("Documents", [("documents", LIVE_DOCUMENT)])}


class Reader:
    def __init__(self, data):
        self.data, self.at = data, 0

    def take(self, n):
        part = self.data[self.at:self.at + n]
        if len(part) != n:
            raise ValueError("short reply")
        self.at += n
        return part

    def value(self, kind):
        if kind == "u32":
            return struct.unpack("<I", self.take(4))[0]
        if kind == "u64":
            return struct.unpack("<Q", self.take(8))[0]
        if kind == "bool":
            return self.take(1) != b"\x00"
        if kind == "str":
            return self.take(self.value("u32")).decode("utf-8")
        if kind == "opt":
            return self.value("str") if self.take(1) != b"\x00" else None
        raise ValueError(kind)

    def record(self, table):
        return {name: self.value(kind) for name, kind in table}


def text(t):
    b = t.encode("utf-8")
    return struct.pack("<I", len(b)) + b


def socket_of(runtime):
    for d, _, names in os.walk(runtime):
        for n in names:
            if stat.S_ISSOCK(os.lstat(os.path.join(d, n)).st_mode):
                return os.path.join(d, n)
    return None


def call(runtime, profile, tag, fields=b""):
    """One request after Hello; the reply as (case, fields) or None when no broker answers."""
    path = socket_of(runtime)
    if path is None:
        return None
    nonce = open(os.path.join(profile, "broker.nonce"), encoding="utf-8").read().strip()

    def exchange(conn, request_id, tag, body):
        message = struct.pack("<BIB", 1, request_id, tag) + body
        conn.sendall(struct.pack("<I", len(message)) + message)
        head = b""
        while len(head) < 4:
            part = conn.recv(4 - len(head))
            if not part:
                raise OSError("the broker closed the connection")
            head += part
        n = struct.unpack("<I", head)[0]
        reply = b""
        while len(reply) < n:
            part = conn.recv(n - len(reply))
            if not part:
                raise OSError("the broker closed the connection")
            reply += part
        return reply

    with socket.socket(socket.AF_UNIX, socket.SOCK_STREAM) as conn:
        conn.settimeout(10)
        conn.connect(path)
        exchange(conn, 1, 1, text("rows") + struct.pack("<II", os.getpid(), 2) + text(nonce) + b"\x00")
        reply = Reader(exchange(conn, 2, tag, fields))
    if reply.take(1) != b"\x02":
        raise ValueError("not a reply")
    reply.take(4)
    case, table = REPLIES[reply.take(1)[0]]
    out = {}
    for name, kind in table:
        out[name] = [reply.record(kind) for _ in range(reply.value("u32"))] if isinstance(kind, list) else \
            reply.value(kind)
    return case, out


def live_documents(runtime, profile):
    got = call(runtime, profile, 12)
    return got[1]["documents"] if got and got[0] == "Documents" else None


def recent(runtime, profile, limit=200):
    got = call(runtime, profile, 4, struct.pack("<I", limit))
    return got[1]["entries"] if got and got[0] == "Recent" else None
