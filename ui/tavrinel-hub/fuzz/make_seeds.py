#!/usr/bin/python3
"""Writes the seed corpora of the start centre's fuzz targets from the frames'
and the broker-recents payloads' edge cases. Run from this folder."""

import os
import struct


def write(name, files):
    os.makedirs(f"corpus/{name}", exist_ok=True)
    for file_name, data in files.items():
        with open(f"corpus/{name}/{file_name}", "wb") as f:
            f.write(data)


def path(text):
    units = text.encode("utf-16-le")
    return struct.pack("<I", len(units)) + units


def entry(p, app=0, flags=3):
    return path(p) + bytes([app]) + struct.pack("<QQ", 1_700_000_000, 42) + bytes([flags])


HEADER = b"ZQHB" + struct.pack("<I", 1)


def reply(job_id, status, applied, entries):
    return HEADER + struct.pack("<QBII", job_id, status, applied, len(entries)) + b"".join(entries)


def job(job_id, profile, actions):
    return HEADER + struct.pack("<Q", job_id) + path(profile) + struct.pack("<I", len(actions)) + b"".join(actions)


write("hub-broker-recents", {
    "reply-ok": reply(9, 0, 1, [entry("/d/a.docx")]),
    "reply-broker": reply(9, 1, 2, []),
    "reply-limit": reply(9, 3, 0, []),
    "reply-16-bytes": reply(9, 0, 0, [])[:16],
    "reply-status-2": reply(9, 2, 0, []),
    "reply-duplicate": reply(9, 0, 2, [entry("/a"), entry("/a")]),
    "reply-app-11": reply(9, 0, 1, [entry("/a", app=11)]),
    "reply-flags-4": reply(9, 0, 1, [entry("/a", flags=4)]),
    "reply-trailing": reply(9, 0, 1, [entry("/a")]) + b"\x00",
    "job-empty": job(1, "/p", []),
    "job-actions": job(2, "/профиль", [b"\x00" + entry("/d/a.docx"), b"\x01" + entry("/d/b.xlsx", 1, 1),
                                       b"\x02" + path("/d/c")]),
    "job-bad-tag": job(3, "/p", [b"\x03" + path("/d/c")]),
    "path-bytes": b"/\x80\xff\xed\xa0\x80",
})

LIMIT = 65_536
write("hub-worker-frames", {
    "empty-frame": struct.pack("<I", 0),
    "short": struct.pack("<I", 5) + b"hello",
    "at-limit": struct.pack("<I", LIMIT) + b"a" * LIMIT,
    "above-limit": struct.pack("<I", LIMIT + 1),
    "false-gigabyte": struct.pack("<I", 0xFFFFFFFF) + b"xy",
    "trailing": struct.pack("<I", 1) + b"ab",
    "cut-length": b"\x01\x00",
    "cut-payload": struct.pack("<I", 9) + b"abc",
})
