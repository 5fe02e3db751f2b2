#!/usr/bin/env python3
"""Writes the seed corpora of the frame fuzz targets from the frame cases the
tests name: empty, back-to-back, cut, at and above the limits."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))


def frame(payload: bytes) -> bytes:
    return struct.pack("<I", len(payload)) + payload


def length(n: int, then: bytes = b"") -> bytes:
    return struct.pack("<I", n) + then


SEEDS = {
    "worker-frames": {
        "empty-frame": frame(b""),
        "two-frames": frame(b"one") + frame(b"two"),
        "cut-length": b"\x07\x00",
        "cut-payload": length(100, b"partial"),
        "answered-then-cut": frame(b"a") + length(5, b"b"),
        "at-limit-header": length(0x20100000, b"len"),
        "above-limit": length(0x20100001, b"unread"),
    },
    "reply-frames": {
        "empty-frame": frame(b""),
        "at-limit": frame(b"r" * 4096),
        "above-limit": length(4097, b"r" * 16),
        "short": length(64, b"only a few"),
        "cut-length": b"\x01\x00\x00",
        "false-gigabyte": length(0x40000000, b"x" * 10),
    },
}

for target, seeds in SEEDS.items():
    folder = os.path.join(HERE, "corpus", target)
    os.makedirs(folder, exist_ok=True)
    for name, data in seeds.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
