#!/usr/bin/python3
"""Colour arithmetic written straight from its definition in 32-bit floats
(numpy.float32), as the independent reference of the colour tests.

Reads lines "over r g b a R G B A", "alpha r g b a BITS", "darker r g b a BITS"
(BITS the factor's float32 bit pattern in hex) and prints "r g b a" for each.
"""
import math
import sys

import numpy as np

f32 = np.float32


def byte(v):
    v = f32(v)
    if np.isnan(v):
        return 0
    x = float(v)  # exact: a double holds every float32
    if x <= 0:
        return 0
    if x >= 255:
        return 255
    return int(math.floor(x + 0.5))  # halves away from zero


def over(s_, o):
    t = f32(o[3]) / f32(255)
    s = f32(s_[3]) / f32(255)
    out = s * (f32(1) - t) + t
    if out <= 0:
        return (0, 0, 0, 0)
    rgb = [byte((f32(s_[i]) * s * (f32(1) - t) + f32(o[i]) * t) / out) for i in range(3)]
    return (*rgb, byte(out * f32(255)))


def alpha(c, f):
    if np.isnan(f):
        return (c[0], c[1], c[2], 0)
    f = min(max(f, f32(0)), f32(1))
    return (c[0], c[1], c[2], byte(f * f32(c[3])))


def darker(c, d):
    with np.errstate(all="ignore"):
        return (*[byte(f32(c[i]) / d) for i in range(3)], c[3])


def main():
    out = []
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        c = [int(x) for x in parts[1:5]]
        if parts[0] == "over":
            r = over(c, [int(x) for x in parts[5:9]])
        else:
            f = np.frombuffer(bytes.fromhex(parts[5]), dtype=">f4")[0].astype(f32)
            r = alpha(c, f) if parts[0] == "alpha" else darker(c, f)
        out.append("%d %d %d %d" % r)
    sys.stdout.write("\n".join(out) + "\n")


if __name__ == "__main__":
    main()
