#!/usr/bin/python3
"""Writes the seed corpus of the ui-interaction fuzz target: short input
streams (one opcode byte, then its operands) that reach Tab traversal, the
menu's keys, clicks on the menu and beside it, and a clock that goes back."""
import os

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "ui-interaction")
PRESS, RELEASE, MOVE, LEAVE, KEY, WHEEL, TIME, CONTEXT, FRAME = range(9)
TAB, ENTER, SPACE, UP, DOWN, LEFT, RIGHT, HOME, END, ESCAPE = range(10)


def c(v):  # a coordinate: small form, v / 1.5 logical pixels
    return [0, v]


def key(k, mods=0):
    return [KEY, mods, k]


def head(keep_tab=0, x=40, y=40, keyboard=1):
    return [keep_tab] + c(x) + c(y) + [keyboard]


seeds = {
    "tab-cycle": head(0) + [FRAME] + key(TAB) * 3 + [FRAME] + key(TAB, 1) + [FRAME] + key(ENTER) + [FRAME],
    "menu-keys": head(1) + [FRAME] + key(DOWN) + key(UP) + key(HOME) + key(END) + [FRAME] + key(ENTER) + [FRAME],
    "click-outside": head(0, 10, 10, 0) + [FRAME, MOVE] + c(200) + c(120) + [PRESS] + c(200) + c(120)
    + [RELEASE] + c(200) + c(120) + [FRAME, FRAME],
    "click-item": head(0, 20, 20, 0) + [FRAME, MOVE] + c(30) + c(25) + [FRAME, PRESS] + c(30) + c(25)
    + [RELEASE] + c(30) + c(25) + [FRAME],
    "clock-back": head(0) + [TIME, 100, FRAME, PRESS] + c(30) + c(25) + [RELEASE] + c(30) + c(25)
    + [TIME, 250, FRAME, PRESS] + c(30) + c(25) + [RELEASE] + c(30) + c(25) + [FRAME],
    "escape-arrows": head(0) + [FRAME] + key(ESCAPE) + [FRAME] + key(TAB) + [FRAME] + key(RIGHT) + key(LEFT)
    + key(SPACE) + [FRAME, WHEEL] + c(3) + c(4) + [CONTEXT, 1, FRAME, LEAVE, FRAME],
    "nan-pointer": head(0) + [FRAME, MOVE, 255, 0x7F, 0xC0, 0, 0, 255, 0x7F, 0x80, 0, 0, FRAME, PRESS, 255, 0xFF,
                              0x80, 0, 0, 0, 9, FRAME],
}

os.makedirs(OUT, exist_ok=True)
for name, data in seeds.items():
    with open(os.path.join(OUT, name), "wb") as f:
        f.write(bytes(b % 256 for b in data))
