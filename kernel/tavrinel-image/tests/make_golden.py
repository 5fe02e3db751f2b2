#!/usr/bin/python3
"""Writes the seeded JPEG set whose decoded pixels the golden test pins.

    make_golden.py DIR

Each seed gives a photograph-like picture of an odd size, written by cjpeg
in every layout the decoder has a path for: baseline and progressive,
4:2:0, 4:2:2, 4:4:4, grey, restart intervals, optimised tables, a
sequential frame of one scan per component, grey with sampling factors 2x2.
"""
import os
import random
import subprocess
import sys
import tempfile

from PIL import Image, ImageDraw, ImageFilter

out = sys.argv[1]
os.makedirs(out, exist_ok=True)

VARIANTS = {
    "b420": ["-quality", "88"],
    "b422": ["-quality", "92", "-sample", "2x1"],
    "b444": ["-quality", "95", "-sample", "1x1"],
    "b411": ["-quality", "80", "-sample", "4x1"],
    "opt": ["-quality", "70", "-optimize"],
    "p420": ["-quality", "90", "-progressive"],
    "p444": ["-quality", "85", "-progressive", "-sample", "1x1"],
    "p422": ["-quality", "97", "-progressive", "-sample", "2x1"],
    "rrow": ["-quality", "90", "-restart", "1"],
    "rblk": ["-quality", "75", "-restart", "5B", "-sample", "2x1"],
    "prst": ["-quality", "90", "-progressive", "-restart", "3B"],
    "q100": ["-quality", "100", "-sample", "1x1"],
    "q10": ["-quality", "10"],
    "bseq": ["-quality", "85", "-scans", "{scans}"],
}
GREY = {
    "grey": ["-quality", "90", "-grayscale"],
    "pgrey": ["-quality", "80", "-grayscale", "-progressive"],
    "g22": ["-quality", "90", "-grayscale", "-sample", "2x2"],
}


def picture(seed):
    rng = random.Random(seed)
    w, h = rng.randrange(90, 330), rng.randrange(70, 260)
    noise = Image.effect_noise((w, h), 20 + 10 * seed).filter(ImageFilter.GaussianBlur(rng.choice([0, 1, 2])))
    grad = Image.linear_gradient("L").resize((w, h)).rotate(rng.randrange(360))
    base = Image.merge("RGB", (grad, noise, grad.transpose(Image.FLIP_LEFT_RIGHT)))
    d = ImageDraw.Draw(base)
    for _ in range(25):
        x, y = rng.randrange(w), rng.randrange(h)
        colour = tuple(rng.randrange(256) for _ in range(3))
        if rng.random() < 0.5:
            d.rectangle([x, y, x + rng.randrange(4, w // 2), y + rng.randrange(4, h // 2)], fill=colour)
        else:
            d.line([x, y, rng.randrange(w), rng.randrange(h)], fill=colour, width=rng.randrange(1, 4))
    return base


with tempfile.TemporaryDirectory() as tmp:
    scans = os.path.join(tmp, "sequential.txt")
    with open(scans, "w") as f:
        f.write("0: 0 63 0 0;\n1: 0 63 0 0;\n2: 0 63 0 0;\n")
    for seed in range(4):
        img = picture(seed)
        ppm, pgm = os.path.join(tmp, "p.ppm"), os.path.join(tmp, "p.pgm")
        img.save(ppm)
        img.convert("L").save(pgm)
        for name, args in list(VARIANTS.items()) + list(GREY.items()):
            src = pgm if name in GREY else ppm
            dst = os.path.join(out, f"s{seed}-{name}.jpg")
            args = [a.format(scans=scans) for a in args]
            subprocess.run(["cjpeg", *args, "-outfile", dst, src], check=True)
