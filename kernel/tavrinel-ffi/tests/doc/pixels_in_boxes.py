#!/usr/bin/python3
"""Reads pages rendered at zoom 1 and 2 (pageN-Z.rgba: "width height\\n" and
RGBA rows) and the line boxes the interface reported for them (boxes.txt:
page x y width height in EMU). Every pixel that is not white must lie within
one pixel of a box, and the zoom-2 page scaled down to zoom 1's size by box
averages must match zoom 1 within the bounds below. Prints "ok" or what failed."""
import os
import sys

from PIL import Image, ImageChops, ImageDraw

EMU_PER_INCH = 914400
# Zoom 2 scaled down against zoom 1: glyph edges land on other pixels, so
# single pixels may differ a lot, the page as a whole hardly.
MAX_MEAN_DIFFERENCE = 2.0
MAX_SHARE_DIFFERING = 0.02  # of the pixels, by more than 64 levels


def load(path):
    with open(path, "rb") as f:
        width, height = map(int, f.readline().split())
        return Image.frombytes("RGBA", (width, height), f.read()).convert("L")


def main(folder):
    boxes = {}
    with open(os.path.join(folder, "boxes.txt")) as f:
        for line in f:
            page, x, y, w, h = map(int, line.split())
            boxes.setdefault(page, []).append((x, y, w, h))
    pages = sorted({int(n[4:].split("-")[0]) for n in os.listdir(folder) if n.endswith(".rgba")})
    faults = []
    for page in pages:
        one = load(os.path.join(folder, f"page{page}-1.rgba"))
        allowed = Image.new("L", one.size, 0)
        draw = ImageDraw.Draw(allowed)
        scale = 72 / EMU_PER_INCH
        for x, y, w, h in boxes.get(page, []):
            # One pixel of slack around the box, on top of the pixel it starts in.
            draw.rectangle([int(x * scale) - 1, int(y * scale) - 1, int((x + w) * scale) + 1,
                            int((y + h) * scale) + 1], fill=255)
        ink = one.point(lambda v: 255 if v < 255 else 0)
        outside = ImageChops.subtract(ink, allowed)
        box = outside.getbbox()
        if box:
            faults.append(f"page {page}: ink outside every line box within {box}")
        two = load(os.path.join(folder, f"page{page}-2.rgba")).resize(one.size, Image.BOX)
        diff = list(ImageChops.difference(one, two).getdata())
        mean = sum(diff) / len(diff)
        share = sum(1 for d in diff if d > 64) / len(diff)
        if mean > MAX_MEAN_DIFFERENCE or share > MAX_SHARE_DIFFERING:
            faults.append(f"page {page}: zoom 2 halved differs by {mean:.2f} on average, {share:.4f} of pixels by > 64")
    print("\n".join(faults) if faults else "ok")


main(sys.argv[1])
