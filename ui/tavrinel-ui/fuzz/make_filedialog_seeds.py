#!/usr/bin/python3
"""Writes the seed corpus of the ui-filedialog fuzz target: a dialog kind
byte, then operations (one opcode byte and its operands) that reach the
keys, typing, pasting tree paths and random texts, clicks on rows, places,
buttons and the type choice, double clicks and the wheel."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "ui-filedialog")
KEY, TYPE, PASTE_TREE, PASTE_RANDOM, CLICK, DOUBLE, WHEEL, TIME = range(8)
ENTER, ESCAPE, BACKSPACE, DELETE, UP, DOWN, TAB, A, OTHER, ES = range(10)


def at(x, y):  # logical pixels of the 800 x 600 window
    return [int(x * 256 / 800), int(y * 256 / 600)]


def key(k, ctrl=False):
    return [KEY, k | (0x80 if ctrl else 0)]


def row(i):
    return at(300, 24 + 117 + 28 * i + 14)


seeds = {
    "open-keys": [0] + key(DOWN) * 3 + key(UP) + key(ENTER) + key(BACKSPACE) + key(ES, True) + key(ENTER),
    "open-double-click": [0] + [CLICK] + row(0) + [DOUBLE] + row(0) + [DOUBLE] + row(1) + [TIME, 100],
    "open-paste": [0] + [PASTE_TREE, 7, PASTE_TREE, 8, PASTE_TREE, 6, PASTE_TREE, 13, PASTE_TREE, 11],
    "open-recent": [4] + [CLICK] + row(0) + key(ENTER) + [CLICK] + at(100, 24 + 79 + 32 + 15) + [WHEEL, 200],
    "save-type": [1] + [TYPE, 6] + list(b"report") + key(ENTER) + key(ENTER) + [PASTE_TREE, 1] + key(ENTER),
    "save-types": [7] + [CLICK] + at(440, 548) + [CLICK] + at(520, 548) + [CLICK] + row(2) + [CLICK] + at(740, 548),
    "save-random": [1] + [PASTE_RANDOM, 8] + list(b'"a\x00b/..') + [TYPE, 3, 0, 10, 0x7f] + key(DELETE)
    + key(BACKSPACE) + [TYPE, 2, 0xff, 0xfe] + key(ENTER) + [CLICK] + at(740, 548),
    "save-recent": [9] + key(ENTER) + [CLICK] + at(100, 24 + 79 + 15) + [TYPE, 1, 120] + key(ENTER),
}

os.makedirs(OUT, exist_ok=True)
for name, body in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes(body))
