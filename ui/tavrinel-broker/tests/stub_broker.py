#!/usr/bin/python3
"""A broker that misbehaves on purpose, its replies encoded by wire_reference.py.

Usage: stub_broker.py ADDRESS PROFILE MODE [SECONDS] RECORD
Listens on ADDRESS, writes PROFILE/broker.nonce, greets every client (after
SECONDS when MODE is "greet-late") and answers each later request by MODE:
"error" an Error with a fixed text, "ok" Ok, "empty-opened" an empty Opened
list, "unknown-opened" and "failed-opened" one outcome of that kind, "silent" nothing, "malformed" a frame that is no message, "recent-201" a recent list of 201
entries (Ok to the rest), "flood" Ok to every request and, after greeting,
SECONDS change notices in a row. RECORD gets
"ready", then "closed" each time a client goes.
"""

import json
import os
import socket
import struct
import subprocess
import sys
import threading
import time

ERROR_TEXT = "отказано заглушкой / refused by the stub"


def templates():
    """Reply bodies with id 0, from the protocol's reference encoder."""
    here = os.path.dirname(os.path.abspath(__file__))
    cases = [
        {"kind": "reply", "case": "Ok", "id": 0},
        {"kind": "reply", "case": "Error", "id": 0, "message": ERROR_TEXT},
        {"kind": "reply", "case": "Opened", "id": 0, "outcomes": []},
        {"kind": "reply", "case": "Opened", "id": 0, "outcomes": [{"path": "", "app": None, "how": "Unknown"}]},
        {"kind": "reply", "case": "Opened", "id": 0, "outcomes": [{"path": "", "app": None, "how": "Failed"}]},
        {"kind": "reply", "case": "Recent", "id": 0, "entries": [
            {"path": "/stub/d%03d.docx" % i, "app": "write", "title": "d%03d" % i, "last_opened": 1000 + i,
             "count": 1, "pinned": False} for i in range(201)]},
        {"kind": "event", "case": "RecentChanged"},
    ]
    folder = os.path.dirname(RECORD)
    src, out = os.path.join(folder, "stub-in.jsonl"), os.path.join(folder, "stub-out.txt")
    with open(src, "w", encoding="utf-8") as f:
        for c in cases:
            f.write(json.dumps(c, ensure_ascii=False) + "\n")
    subprocess.run(["/usr/bin/python3", os.path.join(here, "wire_reference.py"), src, out], check=True)
    with open(out) as f:
        bodies = [bytes.fromhex(line.strip()) for line in f if line.strip()]
    return dict(zip(["Ok", "Error", "Opened", "Unknown", "Failed", "Recent201", "RecentChanged"], bodies))


def with_id(body, request_id):
    return body[:1] + struct.pack("<I", request_id) + body[5:]


def frame(body):
    return struct.pack("<I", len(body)) + body


def read_exact(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            return None
        data += chunk
    return data


def record(line):
    with open(RECORD, "a") as f:
        f.write(line + "\n")


def serve(conn):
    try:
        while True:
            head = read_exact(conn, 4)
            if head is None:
                break
            body = read_exact(conn, struct.unpack("<I", head)[0])
            if body is None or len(body) < 6 or body[0] != 1:
                break
            request_id, tag = struct.unpack("<I", body[1:5])[0], body[5]
            if tag == 1:
                if MODE == "greet-late":
                    time.sleep(SECONDS)
                conn.sendall(frame(with_id(BODIES["Ok"], request_id)))
                if MODE == "flood":
                    conn.sendall(frame(BODIES["RecentChanged"]) * int(SECONDS))
            elif MODE == "recent-201" and tag == 4:
                conn.sendall(frame(with_id(BODIES["Recent201"], request_id)))
            elif MODE == "error":
                conn.sendall(frame(with_id(BODIES["Error"], request_id)))
            elif MODE in ("ok", "greet-late", "flood", "recent-201"):
                conn.sendall(frame(with_id(BODIES["Ok"], request_id)))
            elif MODE == "empty-opened":
                conn.sendall(frame(with_id(BODIES["Opened"], request_id)))
            elif MODE == "unknown-opened":
                conn.sendall(frame(with_id(BODIES["Unknown"], request_id)))
            elif MODE == "failed-opened":
                conn.sendall(frame(with_id(BODIES["Failed"], request_id)))
            elif MODE == "malformed":
                conn.sendall(frame(b"\x02" + struct.pack("<I", request_id) + b"\xee\xee"))
            # "silent": the request is left unanswered.
    except OSError:
        pass
    finally:
        conn.close()
        record("closed")


def main():
    global ADDRESS, PROFILE, MODE, SECONDS, RECORD, BODIES
    ADDRESS, PROFILE, MODE = sys.argv[1], sys.argv[2], sys.argv[3]
    SECONDS = float(sys.argv[4]) if len(sys.argv) > 5 else 0.0
    RECORD = sys.argv[-1]
    BODIES = templates()
    os.makedirs(PROFILE, mode=0o700, exist_ok=True)
    with open(os.path.join(PROFILE, "broker.nonce"), "w") as f:
        f.write("stub-nonce")
    if os.path.exists(ADDRESS):
        os.unlink(ADDRESS)
    server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
    server.bind(ADDRESS)
    server.listen(16)
    record("ready")
    while True:
        conn, _ = server.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
