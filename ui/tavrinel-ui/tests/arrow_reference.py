#!/usr/bin/python3
"""Arrow-key focus movement, transcribed on its own in 32-bit floats: reads
grids of focus rectangles and the moves made on them, prints each move's
expected target index (or -1 when focus stays), one per line.

Input lines: "grid x y w h x y w h ..." then "move START DIR" (DIR one of
U D L R) for moves on the last grid."""
import struct
import sys


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def centre(r):
    x, y, w, h = r
    return f32(x + f32(w / 2)), f32(y + f32(h / 2))


def target(rects, start, direction):
    f = rects[start]
    cx, cy = centre(f)
    vertical = direction in "UD"
    candidates = []  # (score, index, overlaps)
    for i, e in enumerate(rects):
        if i == start:
            continue
        ex, ey = centre(e)
        d = {"U": f32(cy - ey), "D": f32(ey - cy), "L": f32(cx - ex), "R": f32(ex - cx)}[direction]
        if not d > 1:
            continue
        across = abs(f32(ex - cx)) if vertical else abs(f32(ey - cy))
        score = f32(d + f32(2 * across))
        if vertical:
            overlaps = f[0] < f32(e[0] + e[2]) and e[0] < f32(f[0] + f[2])
        else:
            overlaps = f[1] < f32(e[1] + e[3]) and e[1] < f32(f[1] + f[3])
        candidates.append((score, i, overlaps))
    if not candidates:
        return -1
    overlapping = [c for c in candidates if c[2]]
    if overlapping:
        pool = overlapping
    elif len(candidates) == 1:
        return candidates[0][1]
    else:
        pool = candidates
    best = min(c[0] for c in pool)
    return min(c[1] for c in pool if c[0] == best)  # earlier in the order wins a tie


def main():
    rects = []
    out = []
    for line in sys.stdin:
        parts = line.split()
        if not parts:
            continue
        if parts[0] == "grid":
            v = [f32(float.fromhex(p)) for p in parts[1:]]
            rects = [tuple(v[i:i + 4]) for i in range(0, len(v), 4)]
        elif parts[0] == "move":
            out.append(str(target(rects, int(parts[1]), parts[2])))
    sys.stdout.write("\n".join(out) + "\n")


main()
