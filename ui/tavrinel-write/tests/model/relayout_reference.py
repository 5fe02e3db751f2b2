#!/usr/bin/env python3
"""Ribbon group fitting written out independently, in 32-bit float steps.

Reads cases from stdin, one a line: the width, then full, collapsed, priority
and growth of each group (floats as hexadecimal bit patterns). Writes one line
a case: extra (bit pattern) and collapsed (0/1) of each group.
"""
import math
import struct
import sys


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def from_bits(text):
    return struct.unpack("<f", struct.pack("<I", int(text, 16)))[0]


def to_bits(x):
    return "%08x" % struct.unpack("<I", struct.pack("<f", x))[0]


def fit(width, groups):
    n = len(groups)
    extra = [0.0] * n
    collapsed = [False] * n
    total = 0.0
    for full, _, _, _ in groups:
        total = f32(total + full)
    total = f32(total + 2)
    order = sorted(range(n), key=lambda i: (groups[i][2], -i))
    for i in order:
        if width >= total:
            break
        collapsed[i] = True
        total = f32(total - f32(groups[i][0] - groups[i][1]))
    spare = f32(width - total)
    for i in order:
        if spare <= 0:
            break
        growth = groups[i][3]
        if collapsed[i] or growth <= 0:
            continue
        give = spare if math.isnan(spare) or math.isnan(growth) else min(spare, growth)
        extra[i] = give
        spare = f32(spare - give)
    return extra, collapsed


for line in sys.stdin:
    fields = line.split()
    width = from_bits(fields[0])
    groups = []
    for k in range(1, len(fields), 4):
        groups.append((from_bits(fields[k]), from_bits(fields[k + 1]), int(fields[k + 2]), from_bits(fields[k + 3])))
    extra, collapsed = fit(width, groups)
    print(" ".join("%s %d" % (to_bits(e), c) for e, c in zip(extra, collapsed)))
