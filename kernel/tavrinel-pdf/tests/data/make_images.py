#!/usr/bin/python3
"""Writes the picture fixtures of the image-object tests, and beside each
re-encoded one the pixels PIL decodes from it (orientation applied) as raw
RGBA in a .rgba file. Run once; the outputs are committed."""
import io
import os
import struct

from PIL import Image, ImageOps

here = os.path.dirname(os.path.abspath(__file__))


def save(name, data):
    with open(os.path.join(here, name), "wb") as f:
        f.write(data)


def encoded(img, fmt, **kw):
    out = io.BytesIO()
    img.save(out, fmt, **kw)
    return out.getvalue()


def pixels(name, data):
    img = ImageOps.exif_transpose(Image.open(io.BytesIO(data))).convert("RGBA")
    save(name + ".rgba", struct.pack(">II", *img.size) + img.tobytes())


def gradient(mode, w, h):
    img = Image.new(mode, (w, h))
    for y in range(h):
        for x in range(w):
            v = (x * 37 + y * 91) % 256
            img.putpixel((x, y), v if mode == "L" else (v, (v * 3) % 256, 255 - v))
    return img


opaque = encoded(gradient("RGB", 3, 2), "PNG")
save("opaque.png", opaque)
pixels("opaque.png", opaque)

alpha_img = gradient("RGB", 2, 2).convert("RGBA")
alpha_img.putpixel((1, 0), (10, 20, 30, 128))
alpha = encoded(alpha_img, "PNG")
save("alpha.png", alpha)
pixels("alpha.png", alpha)

gif_img = Image.new("P", (3, 1))
gif_img.putpalette([255, 0, 0, 0, 255, 0, 0, 0, 255] + [0] * 759)
for x in range(3):
    gif_img.putpixel((x, 0), x)
gif = encoded(gif_img, "GIF", transparency=1)
save("transparent.gif", gif)
pixels("transparent.gif", gif)

save("grey.jpg", encoded(gradient("L", 8, 8), "JPEG", quality=90))
save("rgb.jpg", encoded(gradient("RGB", 16, 8), "JPEG", quality=90))

exif = Image.Exif()
exif[0x0112] = 6
rotated = encoded(gradient("RGB", 16, 8), "JPEG", quality=95, exif=exif.tobytes())
save("rotated6.jpg", rotated)
pixels("rotated6.jpg", rotated)
exif[0x0112] = 1
save("upright1.jpg", encoded(gradient("L", 8, 8), "JPEG", quality=90, exif=exif.tobytes()))

cmyk = encoded(gradient("RGB", 8, 8).convert("CMYK"), "JPEG", quality=90)
save("cmyk.jpg", cmyk)
pixels("cmyk.jpg", cmyk)


# Smooth pictures for comparing rendered pages: neighbouring pixels differ by
# a few levels, so renderers that sample differently still agree.
def smooth(mode, w, h):
    img = Image.new(mode, (w, h))
    for y in range(h):
        for x in range(w):
            rgb = (40 + 4 * x, 60 + 3 * y, 200 - 2 * x - y)
            img.putpixel((x, y), rgb + (255 - 3 * x,) if mode == "RGBA" else rgb)
    return img


save("smooth.png", encoded(smooth("RGBA", 48, 32), "PNG"))
save("smooth.jpg", encoded(smooth("RGB", 48, 32), "JPEG", quality=95))
exif[0x0112] = 6
save("smooth6.jpg", encoded(smooth("RGB", 48, 32), "JPEG", quality=95, exif=exif.tobytes()))
