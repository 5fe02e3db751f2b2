#!/usr/bin/env python3
"""Writes the seed pages of the render-page fuzz target: one item of each
kind at ordinary sizes, at huge ones and at the highest resolution. Each
length is (signed byte, byte, scale index); see render_page.cpp."""
import os

HERE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "corpus", "render-page")
POINT, INCH, HUGE = 2, 3, 5


def length(value, times=1, scale=POINT):
    return bytes([value & 0xFF, times, scale])


def box(x, y, w, h, scale=POINT):
    return length(x, 1, scale) + length(y, 1, scale) + length(w, 1, scale) + length(h, 1, scale)


SEEDS = {
    "rect": bytes([2, 0]) + box(2, 3, 20, 1) + bytes([7]),
    "ellipse": bytes([2, 1]) + length(1) + bytes([9]) + box(4, 4, 30, 20),
    "image": bytes([2, 2, 1]) + box(1, 1, 40, 30),
    "cropped-picture": bytes([2, 3]) + length(10) * 2 + length(0) * 2 +
                       length(40) + length(5) + length(-6) + length(30) + length(3) + length(4) + box(0, 0, 30, 30),
    "shape-ellipse": bytes([2, 4]) + length(2) + bytes([1]) + length(30) + length(0) * 2 + length(20) +
                     length(5) + length(5) + box(10, 10, 20, 20),
    "highest-zoom": bytes([255, 4]) + length(1) + bytes([0]) + length(100, 200, INCH) + length(0) * 2 +
                    length(100, 200, INCH) + length(-3) * 2 + box(-5, -5, 100, 100, INCH),
    "huge-geometry": bytes([9, 0]) + box(-128, 127, 127, 127, HUGE) + bytes([0, 3]) + length(1) * 4 +
                     length(127, 255, HUGE) * 6 + box(1, 1, 127, 127, HUGE),
    "text-map-and-rules": bytes([1, 5, 0]) + box(0, 10, 64, 0) + bytes([0, 0]) + box(10, 0, 0, 48),
}

os.makedirs(HERE, exist_ok=True)
for name, data in SEEDS.items():
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)
