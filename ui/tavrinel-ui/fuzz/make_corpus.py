#!/usr/bin/python3
"""Writes the seed corpora of the ui-svg and ui-paint fuzz targets from the
cases the tests use. Run from anywhere; rewrites fuzz/corpus/."""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))

PATHS = [
    "M3 4.5h14M5.5 8.5h9M3 12.5h14M5.5 16.5h9",
    "M10 2.5l1.6 4.9 4.9 1.6-4.9 1.6L10 15.5l-1.6-4.9L3.5 9l4.9-1.6z",
    "M0 0 1 1 2 2 3 3", "M1.5.5", "M1e2-1E-1", "M0 0Q5 5 10 0T20 0", "M0 0C1 1 2 2 3 3S5 5 6 6",
    "M1 1z3 3", "M0 0a3 3 0 0 1 0 6", "M0 0a3 3 0 010 6", "M10 0A10 10 0 1 0 0 10", "M0 0a0 3 0 0 1 5 5",
    "M1 1L", "X1 1", "10 10", "M0 0a3 3 0 2 1 0 6", "M1 1e+",
]
ICONS = [
    '<path d="M4 10.5l4 4 8-9"/>',
    '<circle cx="9" cy="9" r="5.5"/><path d="M13 13l4 4"/>',
    '<circle cx="10" cy="10" r="6.5"/><path d="M10 3.5a6.5 6.5 0 0 1 0 13z" fill="currentColor"/>',
    '<rect x="3" y="3.5" width="14" height="13" rx="1.5"/>', '<rect width="-1" height="4"/>',
    '<circle cx="" r="1"/>', '<rect x="1px" width="1" height="1"/>', '<path d="M0 0h1"', "<path/>",
    '<svg viewBox="0 0 20 20"><!-- c --><path d="M0 0h1"/></svg>',
]


def write(name, index, data):
    folder = os.path.join(HERE, "corpus", name)
    os.makedirs(folder, exist_ok=True)
    with open(os.path.join(folder, "seed-%02d" % index), "wb") as f:
        f.write(data)


def f32(v):
    return b"\xff" + struct.pack(">f", v)  # a raw float in the target's reading


def small(v):
    return bytes([0, v & 0xFF])


def main():
    for i, d in enumerate(PATHS):
        write("ui-svg", i, b"\x00" + d.encode())
    for i, s in enumerate(ICONS):
        write("ui-svg", 100 + i, b"\x01" + s.encode())

    head = bytes([40, 24, 1]) + small(16) + bytes([0, 0, 0])
    red = bytes([255, 0, 0, 255])
    seeds = [
        # a shape under two nested clips, then the pops
        head + bytes([13]) + small(4) + small(4) + small(20) + small(16)
        + bytes([14]) + small(8) + small(2) + small(30) + small(10)
        + bytes([4]) + small(12) + small(8) + small(10) + red + bytes([15, 15]),
        # NaN, infinite and huge coordinates
        head + bytes([1]) + f32(float("nan")) + small(1) + small(5) + small(5) + red
        + bytes([2]) + f32(float("inf")) + small(1) + f32(3e38) + small(5) + f32(float("nan")) + red
        + bytes([12]) + small(2) + small(2) + small(8) + small(8) + small(2) + small(1) + f32(float("nan")) + red,
        # text of broken UTF-8 and an icon and an image
        head + bytes([8]) + small(1) + small(2) + bytes([6]) + b"A\xff\xe4\xb8\xad!" + red
        + bytes([10, 8]) + small(10) + small(10) + small(20) + red
        + bytes([11, 4, 4]) + bytes(range(64)) + small(2) + small(2) + small(4) + small(4) + bytes([1]),
        # pops without pushes, then many pushes
        head + bytes([15, 15]) + b"".join(bytes([13]) + small(i) + small(i) + small(9) + small(9) for i in range(70)),
    ]
    for i, s in enumerate(seeds):
        write("ui-paint", i, s)


if __name__ == "__main__":
    main()
