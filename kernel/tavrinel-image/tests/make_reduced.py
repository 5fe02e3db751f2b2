#!/usr/bin/python3
"""Writes the pictures whose reduced decodes are held to the full decode.

    make_reduced.py DIR

Two pictures, flat colour squares and a smooth photograph-like scene of an
odd size, each saved by pillow as 4:4:4, 4:2:2 and 4:2:0. Pillow cannot
write 4:4:0 (chroma halved vertically only), so that one is cjpeg's, from
the same pixels. Run once; the files are committed.
"""
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

COLOURS = [(200, 30, 24), (20, 60, 210), (40, 190, 60), (240, 220, 30)]


def squares():
    img = Image.new("RGB", (128, 128))
    d = ImageDraw.Draw(img)
    for row in range(4):
        for col in range(4):
            x, y = 32 * col, 32 * row
            d.rectangle([x, y, x + 31, y + 31], fill=COLOURS[(row + col) % 4])
    return img


def scene():
    rng = random.Random(7)
    w, h = 251, 187
    sky = Image.linear_gradient("L").resize((w, h))
    grad = Image.linear_gradient("L").rotate(30).resize((w, h))
    img = Image.merge("RGB", (grad, sky.transpose(Image.FLIP_TOP_BOTTOM), sky))
    d = ImageDraw.Draw(img)
    for _ in range(14):
        x, y = rng.randrange(w), rng.randrange(h)
        colour = tuple(rng.randrange(256) for _ in range(3))
        if rng.random() < 0.5:
            d.ellipse([x, y, x + rng.randrange(10, 60), y + rng.randrange(10, 60)], fill=colour)
        else:
            d.rectangle([x, y, x + rng.randrange(8, 70), y + rng.randrange(8, 50)], fill=colour)
    return img.filter(ImageFilter.GaussianBlur(1.5))


with tempfile.TemporaryDirectory() as tmp:
    for name, img in (("squares", squares()), ("scene", scene())):
        for sampling in ("4:4:4", "4:2:2", "4:2:0"):
            img.save(os.path.join(out, f"{name}-{sampling.replace(':', '')}.jpg"), quality=90, subsampling=sampling)
        ppm = os.path.join(tmp, "p.ppm")
        img.save(ppm)
        dst = os.path.join(out, f"{name}-440.jpg")
        subprocess.run(["cjpeg", "-quality", "90", "-sample", "1x2", "-outfile", dst, ppm], check=True)
