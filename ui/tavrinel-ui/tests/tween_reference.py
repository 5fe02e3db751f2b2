#!/usr/bin/python3
"""The eased value of a tween, transcribed on its own in double precision:
reads lines "x1 y1 x2 y2 start duration from to now", prints the value."""
import sys


def bezier(s, p1, p2):
    r = 1 - s
    return 3 * r * r * s * p1 + 3 * r * s * s * p2 + s ** 3


def value(x1, y1, x2, y2, start, duration, a, b, now):
    if duration == 0:
        return b
    t = max(now - start, 0) / duration
    if t >= 1:
        return b
    lo, hi = 0.0, 1.0
    for _ in range(60):
        mid = (lo + hi) / 2
        if t > bezier(mid, x1, x2):
            lo = mid
        else:
            hi = mid
    return a + (b - a) * bezier((lo + hi) / 2, y1, y2)


for line in sys.stdin:
    f = line.split()
    if not f:
        continue
    x1, y1, x2, y2 = map(float, f[0:4])
    start, duration = int(f[4]), int(f[5])
    a, b = float(f[6]), float(f[7])
    now = int(f[8])
    print(repr(value(x1, y1, x2, y2, start, duration, a, b, now)))
