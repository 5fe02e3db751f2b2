#!/usr/bin/python3
"""Writes crops.odt into the folder named on the command line: pictures
Pillow makes (PNG with and without pHYs, JPEG with JFIF densities per inch
and per centimetre, GIF), each in a frame whose graphic style clips it or
not, one picture in two frames. Prints, per frame in document order, its
name and the crop as left, top, right and bottom in thousandths of a percent
of the picture's natural size, computed from Pillow's pixel size and
resolution (96 dpi where the picture states none)."""
import io
import re
import os
import sys

from PIL import Image
from odf.draw import Frame, Image as DrawImage
from odf.opendocument import OpenDocumentText
from odf.style import GraphicProperties, Style
from odf.text import P

from pictures import encoded, jfif, picture, png_with_phys

POINTS = {"pt": 1.0, "in": 72.0, "cm": 72 / 2.54, "mm": 72 / 25.4, "pc": 12.0}


def points(side):
    if side in ("0", "auto"):
        return 0.0
    for unit, factor in POINTS.items():
        if side.endswith(unit):
            return float(side[: -len(unit)]) * factor
    raise ValueError(side)


def dpi_of(data):
    im = Image.open(io.BytesIO(data))
    if im.format == "PNG" and "dpi" in im.info:
        return im.size, im.info["dpi"]
    if im.format == "JPEG" and im.info.get("jfif_unit") in (1, 2):
        d = im.info["jfif_density"]
        k = 2.54 if im.info["jfif_unit"] == 2 else 1.0
        return im.size, (d[0] * k, d[1] * k)
    return im.size, (96.0, 96.0)


def crop_of(data, clip):
    if clip is None:
        return (0, 0, 0, 0)
    top, right, bottom, left = [points(s.strip()) for s in re.split(r"[,\s]+", clip[5:-1].strip())]
    if (top, right, bottom, left) == (0, 0, 0, 0):
        return (0, 0, 0, 0)
    (w, h), (dx, dy) = dpi_of(data)
    width, height = w * 72 / dx, h * 72 / dy

    def part(side, whole):
        v = side / whole * 100000
        return int(v + 0.5) if v >= 0 else -int(-v + 0.5)

    return (part(left, width), part(top, height), part(right, width), part(bottom, height))


def main():
    out = sys.argv[1]
    small = picture(100, 50)
    wide = picture(720, 360)
    jpeg = encoded(wide, "JPEG", dpi=(72, 72), quality=60)
    pictures = {
        "plain.png": encoded(small, "PNG"),
        "phys-3780.png": png_with_phys(small, 3780, 3780, 1),
        "phys-11811x2835.png": png_with_phys(wide, 11811, 2835, 1),
        "inch-300.jpg": jfif(jpeg, 1, 300, 300),
        "cm-118x40.jpg": jfif(jpeg, 2, 118, 40),
        "unit0.jpg": jfif(jpeg, 0, 3, 2),
        "picture.gif": encoded(picture(64, 40), "GIF"),
    }
    frames = [
        ("plain.png", "rect(0.1in, 0.2in, 0.05in, 0.3in)"),
        ("phys-3780.png", "rect(1mm, 2mm, 3mm, 4mm)"),
        ("phys-11811x2835.png", "rect(0.5cm, 0.25cm, 1cm, 0.75cm)"),
        ("inch-300.jpg", "rect(10pt, 0pt, 20pt, 5pt)"),
        ("cm-118x40.jpg", "rect(0.1in 2mm 3pt 0.05cm)"),
        ("unit0.jpg", "rect(1pc, 1pc, 0pc, 2pc)"),
        ("picture.gif", "rect(2pt, 4pt, 6pt, 8pt)"),
        ("picture.gif", None),
        ("plain.png", "rect(0cm, 0cm, 0cm, 0cm)"),
        ("inch-300.jpg", "rect(-10pt, -5pt, 0pt, 0pt)"),
    ]
    doc = OpenDocumentText()
    hrefs = {name: doc.addPicture("Pictures/" + name, content=data) for name, data in pictures.items()}
    p = P(text="Рисунки:")
    for i, (name, clip) in enumerate(frames):
        style = Style(name="fr%d" % i, family="graphic")
        if clip is not None:
            style.addElement(GraphicProperties(clip=clip))
        doc.automaticstyles.addElement(style)
        frame = Frame(name="Frame%d" % i, stylename=style, width="3cm", height="2cm", anchortype="as-char")
        frame.addElement(DrawImage(href=hrefs[name]))
        p.addElement(frame)
        print("%s\t%d %d %d %d" % ((name,) + crop_of(pictures[name], clip)))
    doc.text.addElement(p)
    doc.save(os.path.join(out, "crops.odt"))


if __name__ == "__main__":
    main()
