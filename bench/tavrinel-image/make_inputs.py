#!/usr/bin/python3
"""Writes the benchmark pictures into DIR (skipped when they are there).

    make_inputs.py DIR

photo.jpg and photo-progressive.jpg: a 4000 × 3000 photograph-like picture
through cjpeg -quality 90 (4:2:0), photo-422.jpg the same as 4:2:2;
photo.png: the same as truecolour PNG;
screenshot.png: a 2000 × 2000 palette screenshot; picture.gif: 1000 × 1000;
big.jpg: about 30 MB of JPEG for the cache-hit figure.
"""
import os
import subprocess
import sys

from PIL import Image, ImageDraw, ImageFilter

out = sys.argv[1]
os.makedirs(out, exist_ok=True)


def photo(w, h, seed):
    grad = Image.linear_gradient("L").resize((w, h))
    noise = Image.effect_noise((w, h), 40 + seed).filter(ImageFilter.GaussianBlur(2))
    texture = Image.merge("RGB", (grad, noise, grad.transpose(Image.FLIP_LEFT_RIGHT)))
    shapes = Image.new("RGB", (w, h), (90, 120, 160))
    d = ImageDraw.Draw(shapes)
    for i in range(60):
        x, y = (i * 7919 + seed) % w, (i * 104729) % h
        d.ellipse([x, y, x + w // 6, y + h // 7], fill=((i * 40) % 256, (i * 90) % 256, (i * 150) % 256))
    return Image.blend(shapes.filter(ImageFilter.GaussianBlur(6)), texture, 0.35)


def made(name):
    return os.path.exists(os.path.join(out, name))


if not made("photo.ppm"):
    photo(4000, 3000, 1).save(os.path.join(out, "photo.ppm"))
for name, args in (("photo.jpg", ["-sample", "2x2"]), ("photo-progressive.jpg", ["-sample", "2x2", "-progressive"]),
                   ("photo-422.jpg", ["-sample", "2x1"])):
    if not made(name):
        subprocess.run(["cjpeg", "-quality", "90", *args, "-outfile", os.path.join(out, name),
                        os.path.join(out, "photo.ppm")], check=True)
if not made("photo.png"):
    Image.open(os.path.join(out, "photo.ppm")).save(os.path.join(out, "photo.png"), compress_level=6)
if not made("screenshot.png"):
    im = Image.new("RGB", (2000, 2000), (240, 240, 240))
    d = ImageDraw.Draw(im)
    for y in range(0, 2000, 24):
        d.rectangle([40, y + 4, 1960, y + 20], fill=(255, 255, 255), outline=(200, 200, 210))
        for x in range(60, 1900, 97):
            d.text((x, y + 6), "Text %d" % (x * y % 997), fill=(30, 30, 30))
    im.quantize(64).save(os.path.join(out, "screenshot.png"), compress_level=6)
if not made("picture.gif"):
    photo(1000, 1000, 2).quantize(256).save(os.path.join(out, "picture.gif"))
if not made("big.jpg"):
    photo(8000, 6000, 3).save(os.path.join(out, "big.ppm"))
    subprocess.run(["cjpeg", "-quality", "100", "-sample", "1x1", "-outfile", os.path.join(out, "big.jpg"),
                    os.path.join(out, "big.ppm")], check=True)
    os.remove(os.path.join(out, "big.ppm"))
