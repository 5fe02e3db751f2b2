#!/usr/bin/python3
"""Writes the seed scripts of the book-edits target: one byte for the locale,
then calls as the target reads them (operation, sheet, arguments)."""
import os

HERE = os.path.dirname(os.path.abspath(__file__))
OUT = os.path.join(HERE, "corpus", "book-edits")

EDGE = {0: 0xC0, 1: 0xC1, 2: 0xC2, 3: 0xC3, 1048574: 0xC4, 1048575: 0xC5, 1048576: 0xC6, 16382: 0xC7,
        16383: 0xC8, 16384: 0xC9, 0xFFFFFFFF: 0xCA}


def ix(n):
    return bytes([n]) if n < 16 else bytes([EDGE[n]])


def tx(s):
    b = s.encode()
    return bytes([len(b)]) + b


def call(op, sheet, *args):
    return bytes([op, sheet]) + b"".join(args)


SEEDS = {
    "edits-en": b"\x00" + b"".join([
        call(0, 0, ix(1), ix(0), tx("5")),
        call(0, 0, ix(2), ix(1), tx("=A2*2")),
        call(0, 0, ix(0), ix(2), tx("=SUM(A1:B9)")),
        call(18, 0, ix(1), ix(0), tx("0.00")),
        call(17, 0, ix(2), ix(1), b"\x01\x00\x00\x00\x00\x00\x00\x00\x01\x01"),
        call(1, 0, ix(1), ix(2)),
        call(9, 0, ix(5), ix(0), ix(6), ix(1)),
        call(11, 0, ix(4), ix(2), tx("note"), tx("me")),
        call(12, 0, ix(4), ix(4), tx(" https://example.org "), tx(""), tx("tip")),
        call(6, 0, ix(3), ix(0), ix(4), ix(1), b"\x00", ix(8), ix(8)),
        call(7, 0, ix(4), ix(1), ix(9), ix(1)),
        call(5, 0, ix(0), ix(0), ix(2), ix(0), b"\x03"),
        call(8, 0, tx("5"), b"\x00", ix(0), ix(0)),
        call(3, 0, ix(0), ix(1)),
        call(27, 0),
    ]),
    "edits-ru-sheets": b"\x01" + b"".join([
        call(13, 0, tx("")),
        call(13, 0, tx("Данные")),
        call(0, 2, ix(0), ix(0), tx("1,5")),
        call(0, 0, ix(0), ix(0), tx("=СУММ(Данные!A1:A3)")),
        call(16, 2, tx("Итоги")),
        call(15, 2, b"\x00"),
        call(8, 1, tx("СУММ"), b"\x04", ix(0), ix(0)),
        call(14, 1),
        call(27, 0),
    ]),
    "edits-edges": b"\x00" + b"".join([
        call(0, 0, ix(1048575), ix(16383), tx("corner")),
        call(1, 0, ix(0), ix(1)),
        call(2, 0, ix(16384), ix(1)),
        call(4, 0, ix(16382), ix(0xFFFFFFFF)),
        call(5, 0, ix(3), ix(0), ix(2), ix(0), b"\x01"),
        call(6, 0, ix(0), ix(0), ix(2), ix(0), b"\x00", ix(1048575), ix(0)),
        call(9, 0, ix(1048576), ix(0), ix(0), ix(0)),
        call(9, 0, ix(3), ix(3), ix(3), ix(3)),
        call(7, 0, ix(0), ix(0), ix(0), ix(16384)),
        call(11, 0, ix(0), ix(0), b"\x02\xc3\x28", tx("a")),
        call(12, 0, ix(0), ix(0), b"\x01\xff", tx(""), tx("")),
        call(3, 0, ix(0), ix(1048576)),
        call(27, 0),
    ]),
    "edits-tables-validation": b"\x00" + b"".join([
        call(0, 0, ix(0), ix(0), tx("Item")),
        call(0, 0, ix(0), ix(1), tx("Cost]")),
        call(0, 0, ix(1), ix(1), tx("4")),
        call(0, 0, ix(3), ix(0), tx("below")),
        call(19, 0, ix(2), ix(1), ix(0), ix(0), b"\x01", tx(" TableStyleLight1 ")),
        call(21, 0, b"\x00", b"\x01"),
        call(22, 0, b"\x00", b"\x01", b"\x05"),
        call(23, 0, b"\x00", b"\x05", tx("")),
        call(1, 0, ix(0), ix(1)),
        call(24, 0, ix(0), ix(2), ix(9), ix(2), b"\x01", b"\x09", tx("1"), tx("10"), tx("нет")),
        call(24, 0, ix(2), ix(2), ix(3), ix(3), b"\x03", b"\x08", tx("a, b"), tx(""), tx("")),
        call(24, 0, ix(0), ix(4), ix(0), ix(4), b"\x07", b"\x08", tx("=E1>0"), tx(""), tx("")),
        call(26, 0, ix(3), ix(2), tx("B")),
        call(26, 0, ix(0), ix(4), tx("-1")),
        call(2, 0, ix(1), ix(2)),
        call(25, 0, b"\x00"),
        call(21, 0, b"\x00", b"\x00"),
        call(27, 0),
        call(20, 0, b"\x00"),
    ]),
}

os.makedirs(OUT, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(data)
