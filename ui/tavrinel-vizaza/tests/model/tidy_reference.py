"""The solver's write-back rule over the values of the input file, one a
line: a whole number when within max(|r|, 1) × 1e-9 of one, else twelve
significant digits (twelve decimals below 1); printed with repr."""
import math
import sys


def away(x):
    """Rounds halves away from zero, exactly."""
    t = float(math.trunc(x))
    if abs(x - t) >= 0.5:
        return t + math.copysign(1.0, x)
    return t


def tidy(v):
    r = away(v)
    if abs(v - r) < max(abs(r), 1.0) * 1e-9:
        return r
    d = math.ceil(math.log10(abs(v))) if v != 0 else 0
    d = max(d, 0)
    scale = math.pow(10.0, 12 - d)
    return away(v * scale) / scale


print("\n".join(repr(tidy(float(line))) for line in open(sys.argv[1]).read().split("\n") if line))
