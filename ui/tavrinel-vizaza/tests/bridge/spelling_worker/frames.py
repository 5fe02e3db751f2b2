#!/usr/bin/python3
"""Spelling worker request frames built with struct, independent of the
program's encoder: `frames.py OUT CASE [ARG...]` writes the length-prefixed
frames of one case to OUT."""

import struct
import sys


def header(ident, kind, version=3):
    return b"ZQSS" + struct.pack("<IQB", version, ident, kind)


def path(p):
    # Bytes that are not UTF-8 reach argv as U+DC80 + byte and cross as that unit.
    b = p.encode("utf-16-le", "surrogatepass")
    return struct.pack("<I", len(b)) + b


def text(s):
    b = s.encode("utf-8") if isinstance(s, str) else s
    return struct.pack("<I", len(b)) + b


def cell(ident, row, col, start, t):
    return struct.pack("<QIII", ident, row, col, start) + text(t)


def cells(items):
    return struct.pack("<I", len(items)) + b"".join(cell(*c) for c in items)


def words(items):
    return struct.pack("<I", len(items)) + b"".join(text(w) for w in items)


def load(ident, folder=None):
    if folder is None:
        return header(ident, 0) + b"\x00"
    return header(ident, 0) + b"\x01" + path(folder)


def check(ident, items, ignored=()):
    return header(ident, 1) + cells(items) + words(list(ignored))


def replace_all(ident, items, old, new):
    return header(ident, 3) + cells(items) + text(old) + text(new)


def framed(body):
    return struct.pack("<I", len(body)) + body


def main():
    out, case, args = sys.argv[1], sys.argv[2], sys.argv[3:]
    frames = []
    if case == "check-texts":
        # Load of the folder, then one Check a cell text (one per line of the file).
        folder, texts = args
        frames.append(load(1, folder))
        with open(texts, encoding="utf-8") as f:
            lines = [line.rstrip("\n") for line in f]
        for i, line in enumerate(lines):
            frames.append(check(i + 2, [(i, i, 0, 0, line)]))
    elif case == "replace":
        frames.append(replace_all(1, [(0, 0, 0, 0, "cat catalog cat"), (1, 1, 0, 0, "dog")], "cat", "dog"))
    elif case == "load-only":
        frames.append(load(1, args[0] if args else None))
    elif case == "version-2":
        frames.append(header(1, 0, version=2) + b"\x00")
        frames.append(load(2))
    elif case == "id-0":
        frames.append(load(0))
    elif case == "load-and-one-byte":
        frames.append(load(1) + b"\x00")
    elif case == "oversized-length":
        with open(out, "wb") as f:
            f.write(struct.pack("<I", 0x100001) + b"\x00" * 16)
        return
    elif case == "cut-body":
        # A Load's length, then half its body and the end of input.
        body = load(1)
        with open(out, "wb") as f:
            f.write(struct.pack("<I", len(body)) + body[: len(body) // 2])
        return
    elif case == "cut-length":
        with open(out, "wb") as f:
            f.write(b"\x12\x00")
        return
    else:
        sys.exit("unknown case " + case)
    with open(out, "wb") as f:
        for body in frames:
            f.write(framed(body))


if __name__ == "__main__":
    main()
