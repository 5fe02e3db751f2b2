#!/usr/bin/python3
"""Draws pages described by raster_cairo_test.cpp with cairo, independently
of the renderer: lengths become pixels in f32 steps, rules below a pixel are
snapped and widened, ellipses and drawing shapes are built on the unit
square, drawings are masked by their crop polygon clipped to the clip
rectangle, glyph outlines come from fontTools and pictures are box-reduced
by a power of two while decoding and area-averaged by PIL's box filter.

  cairo_page.py DESCRIPTION OUTPUT
OUTPUT gets each page's RGBA bytes, one page after the other.
"""
import math
import struct
import sys

import cairo
from fontTools.pens.basePen import BasePen
from fontTools.ttLib import TTFont
from PIL import Image

K = 0.5522848
K1, K0 = 0.7761424, 0.2238576


def f32(v):
    return struct.unpack("f", struct.pack("f", v))[0]


def round_away(v):
    return math.floor(v + 0.5) if v >= 0 else -math.floor(-v + 0.5)


class Page:
    def __init__(self, w, h, dpi):
        self.w, self.h, self.dpi = w, h, f32(dpi)
        self.surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
        self.cr = cairo.Context(self.surface)
        self.cr.set_source_rgb(1, 1, 1)
        self.cr.paint()

    def px(self, emu):
        return f32(f32(f32(float(emu)) * self.dpi) / f32(914400.0))

    def color(self, c):
        self.cr.set_source_rgb(((c >> 16) & 255) / 255, ((c >> 8) & 255) / 255, (c & 255) / 255)

    def rgba(self):
        self.surface.flush()
        data = bytes(self.surface.get_data())
        stride = self.surface.get_stride()
        out = bytearray()
        for y in range(self.h):
            row = data[y * stride:y * stride + 4 * self.w]
            for x in range(self.w):
                b, g, r, a = row[4 * x:4 * x + 4]
                out += bytes((r, g, b, a))
        return bytes(out)


def oval(cr, x, y, w, h):
    rx, ry, cx, cy = w / 2, h / 2, x + w / 2, y + h / 2
    kx, ky = rx * K, ry * K
    cr.move_to(cx + rx, cy)
    cr.curve_to(cx + rx, cy + ky, cx + kx, cy + ry, cx, cy + ry)
    cr.curve_to(cx - kx, cy + ry, cx - rx, cy + ky, cx - rx, cy)
    cr.curve_to(cx - rx, cy - ky, cx - kx, cy - ry, cx, cy - ry)
    cr.curve_to(cx + kx, cy - ry, cx + rx, cy - ky, cx + rx, cy)
    cr.close_path()


def stroke(cr, width):
    cr.set_line_width(width)
    cr.set_miter_limit(4)
    cr.set_line_cap(cairo.LINE_CAP_BUTT)
    cr.set_line_join(cairo.LINE_JOIN_MITER)
    cr.stroke()


class CairoPen(BasePen):
    def __init__(self, glyph_set, cr, scale, tx, ty):
        super().__init__(glyph_set)
        self.cr, self.s, self.tx, self.ty = cr, scale, tx, ty

    def _p(self, p):
        return self.tx + p[0] * self.s, self.ty - p[1] * self.s

    def _moveTo(self, p):
        self.cr.move_to(*self._p(p))

    def _lineTo(self, p):
        self.cr.line_to(*self._p(p))

    def _curveToOne(self, a, b, c):
        self.cr.curve_to(*self._p(a), *self._p(b), *self._p(c))

    def _closePath(self):
        self.cr.close_path()


FONTS = {}


def font(path):
    if path not in FONTS:
        f = TTFont(path, lazy=True)
        FONTS[path] = (f.getGlyphSet(), f.getGlyphOrder(), f["head"].unitsPerEm)
    return FONTS[path]


PICTURES = {}


def reduction(width, height, tw, th):
    """The largest power of two up to 64 whose reduced picture still covers the target."""
    k = 2
    while k <= 64:
        if -(-width // k) < tw or -(-height // k) < th:
            return k // 2
        k *= 2
    return 64


def picture(path, w, h):
    """The picture box-reduced while decoding, then area-averaged to
    ceil(w) × ceil(h), never enlarged."""
    key = (path, w, h)
    if key not in PICTURES:
        im = Image.open(path).convert("RGBA")
        tw = max(1, math.ceil(w)) if w > 0 else im.width
        th = max(1, math.ceil(h)) if h > 0 else im.height
        k = reduction(im.width, im.height, tw, th)
        if k > 1:
            im = im.reduce(k)
        size = (min(tw, im.width), min(th, im.height))
        if size != im.size:
            im = im.resize(size, Image.BOX)
        surface = cairo.ImageSurface(cairo.FORMAT_ARGB32, im.width, im.height)
        stride = surface.get_stride()
        buf = surface.get_data()
        px = im.tobytes()
        for y in range(im.height):
            for x in range(im.width):
                r, g, b, a = px[4 * (y * im.width + x):4 * (y * im.width + x) + 4]
                buf[y * stride + 4 * x:y * stride + 4 * x + 4] = bytes(
                    ((b * a + 127) // 255, (g * a + 127) // 255, (r * a + 127) // 255, a))
        surface.mark_dirty()
        PICTURES[key] = surface
    return PICTURES[key]


def paint_picture(cr, surface, matrix):
    pattern = cairo.SurfacePattern(surface)
    pattern.set_filter(cairo.FILTER_BILINEAR)
    pattern.set_extend(cairo.EXTEND_NONE)
    m = cairo.Matrix(*matrix)
    m.invert()
    pattern.set_matrix(m)
    cr.set_source(pattern)
    cr.paint()


def clip_polygon(poly, x, y, w, h):
    for vertical, value, above in ((True, x, True), (True, f32(x + w), False), (False, y, True),
                                   (False, f32(y + h), False)):
        out = []
        n = len(poly)
        coord = (lambda p: p[0]) if vertical else (lambda p: p[1])
        inside = (lambda p: coord(p) >= value) if above else (lambda p: coord(p) <= value)
        for i in range(n):
            p, q = poly[i], poly[(i + 1) % n]
            if inside(p):
                out.append(p)
            if inside(p) != inside(q):
                t = (value - coord(p)) / (coord(q) - coord(p))
                out.append((p[0] + t * (q[0] - p[0]), p[1] + t * (q[1] - p[1])))
        poly = out
    return poly


def draw(page, words):
    cr, px = page.cr, page.px
    kind = words[0]
    if kind == "rect":
        x, y, w, h = (px(int(v)) for v in words[1:5])
        if w < 1:
            x, w = round_away(x), 1.0
        if h < 1:
            y, h = round_away(y), 1.0
        page.color(int(words[5]))
        cr.rectangle(x, y, w, h)
        cr.fill()
    elif kind == "ellipse":
        x, y, w, h = (px(int(v)) for v in words[1:5])
        w, h = max(w, 1.0), max(h, 1.0)
        if words[5] != "-":
            oval(cr, x, y, w, h)
            page.color(int(words[5]))
            cr.fill()
        if words[6] != "-":
            oval(cr, x, y, w, h)
            page.color(int(words[7]))
            stroke(cr, max(px(int(words[6])), 1.0))
    elif kind == "glyphs":
        glyph_set, order, upem = font(words[1])
        size, baseline, color = px(int(words[2])), int(words[3]), int(words[4])
        scale = size / upem
        page.color(color)
        for triple in words[5:]:
            gid, x, dy = (int(v) for v in triple.split(","))
            if gid == 0:
                continue
            # One fill per glyph, as overlapping glyphs each add their cover.
            glyph_set[order[gid]].draw(CairoPen(glyph_set, cr, scale, px(x), px(baseline + dy)))
            cr.fill()
    elif kind == "image":
        x, y, w, h = (px(int(v)) for v in words[2:6])
        surface = picture(words[1], abs(w), abs(h))
        paint_picture(cr, surface, (w / surface.get_width(), 0, 0, h / surface.get_height(), x, y))
    elif kind in ("picture", "shape"):
        a, b, c, d, e, f, cx, cy, cw, ch = (px(int(v)) for v in words[1:11])

        def T(u, v):
            return (a * u + c * v + e, b * u + d * v + f)

        if kind == "picture":
            l, t, r, bo = (int(v) / 100000 for v in words[11:15])
            poly = [T(l, t), T(1 - r, t), T(1 - r, 1 - bo), T(l, 1 - bo)]
        else:
            poly = [(cx, cy), (cx + cw, cy), (cx + cw, cy + ch), (cx, cy + ch)]
        poly = clip_polygon(poly, cx, cy, cw, ch)
        if len(poly) < 3:
            return
        # The content goes through a coverage mask of the polygon, as the
        # drawing's clip is a mask multiplied in, not a cut of the geometry.
        mask = cairo.ImageSurface(cairo.FORMAT_A8, page.w, page.h)
        mcr = cairo.Context(mask)
        mcr.move_to(*poly[0])
        for p in poly[1:]:
            mcr.line_to(*p)
        mcr.close_path()
        mcr.fill()
        mask.flush()
        cr.push_group()
        if kind == "picture":
            surface = picture(words[15], math.hypot(a, b), math.hypot(c, d))
            wi, hi = surface.get_width(), surface.get_height()
            paint_picture(cr, surface, (a / wi, b / wi, c / hi, d / hi, e, f))
        else:
            fill, width, outline, ellipse = words[11], words[12], words[13], words[14] == "1"

            def outline_path():
                if ellipse:
                    cr.move_to(*T(1, 0.5))
                    for arc in ((T(1, K1), T(K1, 1), T(0.5, 1)), (T(K0, 1), T(0, K1), T(0, 0.5)),
                                (T(0, K0), T(K0, 0), T(0.5, 0)), (T(K1, 0), T(1, K0), T(1, 0.5))):
                        cr.curve_to(*arc[0], *arc[1], *arc[2])
                else:
                    cr.move_to(*T(0, 0))
                    for p in (T(1, 0), T(1, 1), T(0, 1)):
                        cr.line_to(*p)
                cr.close_path()

            if fill != "-":
                outline_path()
                page.color(int(fill))
                cr.fill()
            if width != "-":
                outline_path()
                page.color(int(outline))
                stroke(cr, px(int(width)))
        cr.pop_group_to_source()
        cr.mask_surface(mask, 0, 0)


def main():
    page = None
    with open(sys.argv[1], encoding="utf-8") as src, open(sys.argv[2], "wb") as out:
        for line in src:
            words = line.split()
            if not words:
                continue
            if words[0] == "page":
                if page:
                    out.write(page.rgba())
                page = Page(int(words[1]), int(words[2]), float(words[3]))
            else:
                draw(page, words)
        if page:
            out.write(page.rgba())


if __name__ == "__main__":
    main()
