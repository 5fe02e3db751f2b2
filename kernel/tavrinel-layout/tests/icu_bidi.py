#!/usr/bin/python3
"""Visual order by ICU's ubidi: reads lines of "<direction> <hex UTF-8>",
writes for each the character indices in visual order, space-separated."""
import sys

import icu

bidi = icu.Bidi()
for line in sys.stdin:
    direction, data = line.split()
    text = bytes.fromhex(data).decode("utf-8")
    char_of = []
    for i, ch in enumerate(text):
        char_of += [i] * (2 if ord(ch) > 0xFFFF else 1)
    bidi.setPara(icu.UnicodeString(text), int(direction))
    out = []
    for unit in bidi.getVisualMap():
        c = char_of[unit]
        if not out or out[-1] != c:
            out.append(c)
    print(" ".join(map(str, out)))
