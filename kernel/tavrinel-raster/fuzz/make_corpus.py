"""Writes the seed inputs of the raster fuzz target into corpus/raster/.

Each seed is one of the cases the tests pin, in the target's byte program:
target size, an optional mask, then drawing operations (see raster.cpp).
"""
import pathlib
import struct

NAN = struct.pack("<f", float("nan"))
INF = struct.pack("<f", float("inf"))


def num(v):
    """A coordinate: small values on the quarter grid plus 1/256 steps, others raw."""
    if isinstance(v, bytes):
        return b"\xff" + v
    tag = int(v // 0.25) + 64
    frac = round((v - (tag - 64) * 0.25) * 256)
    if 0 <= tag < 255 and 0 <= frac < 256:
        return bytes([tag, frac])
    return b"\xff" + struct.pack("<f", v)


def nums(*vs):
    return b"".join(num(v) for v in vs)


MOVE, LINE, QUAD, CUBIC, CLOSE, CIRCLE, RECT, OVAL = range(8)


def path(*verbs):
    out = bytes([len(verbs) - 1])
    for kind, *args in verbs:
        out += bytes([kind]) + nums(*args)
    return out


IDENTITY = b"\x00"


def translate(x, y):
    return b"\x01" + nums(x, y)


def affine(*six):
    return b"\x03" + nums(*six)


def paint(r, g, b, a, aa=1):
    return bytes([r, g, b, a, aa])


def fill(p, rule=0, t=IDENTITY):
    return b"\x00" + p + bytes([rule]) + t


def stroke(p, width, cap, join, t=IDENTITY, limit=4.0):
    return b"\x01" + nums(width, limit) + bytes([cap, join]) + p + t


def fill_rect(l, t_, r, b, t=IDENTITY):
    return b"\x02" + nums(l, t_, r, b) + t


def draw(w, h, pixel, x, y, bilinear, opacity, t=IDENTITY):
    return b"\x03" + bytes([w - 1, h - 1]) + bytes(pixel) * (w * h) + bytes([x & 255, y & 255, bilinear, opacity]) + t


def target(w, h, mask=None):
    out = bytes([w - 1, h - 1])
    if mask is None:
        return out + b"\x00"
    mx, my, mw, mh, mp, fill_byte = mask
    out += b"\x01" + bytes([mx & 255, my & 255, mw - 1, mh - 1]) + mp + b"\x00\x01" + IDENTITY
    return out + (b"\x01" + bytes([fill_byte]) if fill_byte is not None else b"\x00")


RED = paint(255, 0, 0, 255)
square = path((RECT, 0, 0, 10, 10))
half = path((RECT, 0.5, 0, 10.5, 10))
seeds = {
    "rectangle": target(20, 20) + RED + fill(square),
    "half-pixel-rectangle": target(20, 20) + RED + fill(half) + paint(255, 0, 0, 255, 0) + fill(half),
    "overlap-even-odd": target(10, 10) + RED + fill(path((RECT, 0, 0, 6, 6), (RECT, 3, 3, 9, 9)), rule=1),
    "huge-coordinate": target(20, 4) + RED + fill(path((RECT, 5, 0, 2, 2), (LINE, struct.pack("<f", 1e10), 0))),
    "nan-and-infinity": target(8, 8) + RED + fill(path((MOVE, NAN, 0), (LINE, 5, INF), (LINE, 3, 3), (CLOSE,))),
    "zero-mask": target(10, 10, (0, 0, 10, 10, path((MOVE, 0, 0)), 0)) + RED + fill(square),
    "small-mask": target(10, 10, (0, 0, 4, 3, path((RECT, 0, 0, 20, 20)), None)) + RED + fill(square),
    "placed-mask": target(12, 12, (5, 2, 4, 3, path((RECT, 0, 0, 20, 20)), None)) + RED + fill(square)
    + stroke(path((MOVE, 0, 3), (LINE, 12, 3)), 4, 0, 0),
    "mask-off-target": target(12, 12, (-3, 10, 5, 5, path((RECT, 0, 0, 20, 20)), 255)) + RED + fill(square),
    "stroke-caps": target(16, 12) + RED + stroke(path((MOVE, 2, 5), (LINE, 12, 5)), 2, 2, 0)
    + stroke(path((MOVE, 2, 5), (LINE, 12, 5)), 2, 1, 0),
    "stroke-dots": target(10, 10) + RED + stroke(path((MOVE, 5, 5), (CLOSE,)), 2, 1, 1)
    + stroke(path((MOVE, 5, 5), (LINE, 5, 5)), 2, 2, 0),
    "stroke-joins": target(16, 16) + RED + stroke(path((MOVE, 2, 3), (LINE, 12, 3), (LINE, 12, 11)), 2, 0, 0)
    + stroke(path((MOVE, 0, 0), (LINE, 10, 0), (LINE, 0.15, 1.74)), 2, 0, 0),
    "rotated-dot": target(10, 10) + RED + stroke(path((MOVE, 0, 0), (CLOSE,)), 4, 2, 0, affine(0.75, 0.75, -0.75, 0.75, 5, 5)),
    "circle": target(48, 48) + paint(10, 200, 30, 128) + fill(path((CIRCLE, 24, 24, 20))),
    "singular-fill": target(8, 8) + RED + fill(square, t=affine(0, 0, 0, 0, 1, 1)),
    "rect-aligned": target(12, 12) + paint(10, 200, 30, 128) + fill_rect(2, 3, 7, 9) + RED + fill_rect(-5, -5, 50, 50, translate(1, 1)),
    "draw-aligned": target(8, 8) + RED + draw(1, 1, [10, 20, 30, 255], 3, 4, 1, 255) + RED + draw(1, 1, [10, 20, 30, 255], -1, 0, 1, 255),
    "draw-half-pixel": target(5, 4) + RED + draw(3, 1, [200, 100, 0, 255], 0, 0, 1, 255, affine(1, 0, 0, 1, 0.5, 0)),
    "draw-scaled": target(10, 10) + RED + draw(4, 4, [0, 0, 0, 255], 0, 0, 1, 200, affine(2, 0, 0, 2, 0, 0)),
    "draw-singular": target(8, 8) + RED + draw(4, 4, [0, 0, 0, 255], 1, 1, 1, 255, affine(0, 0, 0, 1, 0, 0)),
    "draw-through-placed-mask": target(12, 12, (5, 2, 4, 3, path((RECT, 0, 0, 20, 20)), None)) + RED
    + draw(16, 16, [0, 0, 0, 255], 0, 0, 1, 255, affine(1.5, 0, 0, 1, 0, 0)),
}

out = pathlib.Path(__file__).parent / "corpus" / "raster"
out.mkdir(parents=True, exist_ok=True)
for name, data in seeds.items():
    (out / name).write_bytes(data)


# The glyph-images target: budget byte and shift, shards, faces, then draws
# of (face, glyph, scale, slant flag [slant], x, y).
def glyph_seed(budget, shift, shards, faces, draws):
    out = bytes([budget, shift, shards, len(faces) - 1]) + b"".join(faces)
    for face, glyph, scale, slant, x, y in draws:
        out += bytes([face, glyph]) + num(scale)
        out += (b"\x01" + num(slant)) if slant is not None else b"\x00"
        out += nums(x, y)
    return out


ring = path((OVAL, 0, 0, 9, 12), (OVAL, 2.5, 2.5, 6.5, 9.5))
stem = path((MOVE, 8, 0), (LINE, 10, 0), (LINE, 4, 15), (LINE, 2, 15), (CLOSE,))
text_line = [(i % 2, i % 3, 1.5, None, 2 + i * 4.3, 20.6) for i in range(8)]
glyph_seeds = {
    "text-line": glyph_seed(255, 12, 16, [ring, stem], text_line),
    "tiny-budget-one-shard": glyph_seed(1, 9, 1, [ring, stem], text_line * 3),
    "no-budget": glyph_seed(0, 0, 4, [ring], text_line),
    "slanted-and-cut-at-edges": glyph_seed(
        200, 10, 2, [ring, stem], [(0, 1, 2.0, 0.4, -3.3, 5.1), (1, 1, 1.0, -0.6, 36.8, 38.2), (0, 2, 3.0, None, 30.1, 1.0)]
    ),
    "quarter-steps": glyph_seed(255, 15, 8, [ring], [(0, 0, 2.0, None, 5 + k * 0.125, 10.0) for k in range(8)]),
    "huge-and-not-finite": glyph_seed(
        255, 15, 3, [ring, stem], [(0, 0, 60.0, None, 1.0, 1.0), (1, 0, 1.0, None, NAN, 2.0), (1, 0, 1.0, None, 3.0, INF)]
    ),
}

out = pathlib.Path(__file__).parent / "corpus" / "glyph-images"
out.mkdir(parents=True, exist_ok=True)
for name, data in glyph_seeds.items():
    (out / name).write_bytes(data)
