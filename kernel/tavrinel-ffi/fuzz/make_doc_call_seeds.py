#!/usr/bin/python3
"""Writes the seeds of the doc-calls fuzz target: short scripts in its byte
encoding (see doc_calls.cpp) that type, break, undo, click, move, render and
read. Run once; the seeds are committed."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "doc-calls")


def text(s):
    data = s.encode("utf-8") if isinstance(s, str) else s
    return bytes([0, len(data)]) + data


def key(code, flags):
    return bytes([3, code, flags])


UNDO, REDO, SELECT_ALL = bytes([4, 1]), bytes([5]), bytes([9])


def select(index, start, end):
    return bytes([6, index, start, end])


def click(page, x, y, clicks, extend):
    return bytes([7, page, x, y, clicks, extend])


def move(code, extend):
    return bytes([8, code, extend])


def render(width, height, pad, zoom, page, buffer=1):
    return bytes([10, width, height, pad, zoom, page, buffer])


def read(kind, capacity=64, dst=1, length=1, page=0, line=0, extra=b""):
    return bytes([11, capacity, dst, length, page, line, kind]) + extra + bytes([40, 40])


SEEDS = {
    "typing": text("Hello, world") + key(3, 0) + text("второй абзац") + key(1, 0) + UNDO + REDO,
    "breaks": text("line") + key(3, 1) + text("page") + key(3, 2) + key(4, 0) + key(4, 1) + text("tab\tbed"),
    "broken-utf8": text(b"ok\xd0") + text(b"\x80\xff") + text(b"\xed\xa0\x80") + text("fine"),
    "clicks": text("some words to click on and select") + click(0, 60, 35, 1, 0) + click(0, 70, 35, 2, 0)
    + click(0, 70, 35, 3, 0) + click(0, 90, 35, 1, 1) + click(3, 0, 0, 1, 0),
    "moves": text("one\ntwo\nthree\nfour") + b"".join(move(c, c % 2) for c in range(0, 15)),
    "render": text("drawn") + b"".join(render(32, 32, p, z, 0) for p in range(3) for z in range(9))
    + render(16, 16, 0, 0, 5) + render(0, 16, 0, 0, 0) + render(16, 16, 0, 0, 0, 0),
    "reads": text("read me\nand me") + read(0) + read(0, capacity=3) + read(1, dst=0) + read(2, extra=bytes([1, 4]))
    + read(3, extra=bytes([1, 4])) + read(4, extra=bytes([1, 4])) + read(5, page=9) + read(6) + read(7, page=2)
    + read(8, length=0),
    "selections": text("select within this") + select(0, 2, 9) + select(0, 9, 2) + select(5, 0, 0)
    + select(0, 0xFF, 0xFF) + SELECT_ALL + text("replaced") + read(4, extra=bytes([1, 4])),
}


def main():
    os.makedirs(OUT, exist_ok=True)
    for name, data in SEEDS.items():
        with open(os.path.join(OUT, name), "wb") as f:
            f.write(data)


main()
