#!/usr/bin/python3
"""Line-break opportunities by ICU's line BreakIterator. Reads one text per
line, hex-encoded UTF-8; writes the UTF-8 byte offsets of its boundaries
after 0, space-separated, one line per text."""
import sys

import icu

it = icu.BreakIterator.createLineInstance(icu.Locale.getRoot())
for line in sys.stdin:
    text = bytes.fromhex(line.strip()).decode("utf-8")
    # ICU counts UTF-16 units; map each unit offset to a byte offset.
    byte_at, b = {}, 0
    u = 0
    for ch in text:
        byte_at[u] = b
        u += 2 if ord(ch) > 0xFFFF else 1
        b += len(ch.encode("utf-8"))
    byte_at[u] = b
    it.setText(icu.UnicodeString(text))
    out = []
    pos = it.first()
    while True:
        pos = it.nextBoundary()
        if pos == icu.BreakIterator.DONE or pos < 0:
            break
        out.append(str(byte_at[pos]))
    print(" ".join(out))
