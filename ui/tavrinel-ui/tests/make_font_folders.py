#!/usr/bin/python3
"""Builds the system-font folders the font tests search, from Debian's
fonts-noto-core, with fontTools. Usage: make_font_folders.py OUT

  collect/     what discovery keeps: capitals, .otc, a FIFO, depth, a link loop
  thai/        keyword order: Latin-only files named "thai" and first in order
  collection/  a collection whose face 0 is bold italic and face 1 regular
  hostile/     a corrupt file, a 65 MiB file and a FIFO before the good face
  many/        260 small faces, each covering U+E801 and one character of its own
  padded/      ten such faces padded with a sparse tail to 60 MiB each
  symbols/     an installed face covering the interface's marks (U+2304, U+270E)
"""
import io
import os
import sys

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont
from fontTools.ttLib.ttCollection import TTCollection

THAI = "/usr/share/fonts/truetype/noto/NotoSansThai-Regular.ttf"
SYMBOLS = ["/usr/share/fonts/truetype/noto/NotoSansSymbols-Regular.ttf",
           "/usr/share/fonts/truetype/noto/NotoSansSymbols2-Regular.ttf"]
MiB = 1 << 20


def small_face(family, own=None):
    """A face with one glyph, for U+E801 and the character `own`."""
    fb = FontBuilder(1000, isTTF=True)
    fb.setupGlyphOrder([".notdef", "box"])
    fb.setupCharacterMap({0xE801: "box", **({own: "box"} if own else {})})
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    box = pen.glyph()
    fb.setupGlyf({".notdef": TTGlyphPen(None).glyph(), "box": box})
    fb.setupHorizontalMetrics({".notdef": (500, 0), "box": (600, 100)})
    fb.setupHorizontalHeader(ascent=800, descent=-200)
    fb.setupNameTable({"familyName": family, "styleName": "Regular"})
    fb.setupOS2(usWeightClass=400)
    fb.setupPost()
    out = io.BytesIO()
    fb.save(out)
    return out.getvalue()


def write(path, data):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, "wb") as f:
        f.write(data)


def padded(path, data, size):
    write(path, data)
    os.truncate(path, size)  # a hole: nothing stored, zeros when read


def fifo(path):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    os.mkfifo(path)


def thai_variant(weight, italic):
    font = TTFont(THAI)
    font["OS/2"].usWeightClass = weight
    font["OS/2"].fsSelection = (font["OS/2"].fsSelection & ~0x61) | (0x01 if italic else 0x40)
    font["head"].macStyle = (0x01 if weight >= 700 else 0) | (0x02 if italic else 0)
    return font


def main(out):
    thai = open(THAI, "rb").read()
    latin = small_face("Tiny")

    c = os.path.join(out, "collect")
    write(f"{c}/CAPS.TTF", latin)
    write(f"{c}/face.otf", latin)
    write(f"{c}/pair.ttc", latin)
    write(f"{c}/skip.otc", latin)
    write(f"{c}/.ttf", latin)
    write(f"{c}/notes.txt", b"not a font")
    fifo(f"{c}/x.ttf")
    write(f"{c}/d1/d2/d3/d4/four.ttf", latin)
    write(f"{c}/d1/d2/d3/d4/d5/five.ttf", latin)
    write(f"{c}/d1/d2/d3/d4/d5/d6/six.ttf", latin)
    os.symlink(".", f"{c}/loop")
    os.symlink("d1", f"{c}/again")

    t = os.path.join(out, "thai")
    write(f"{t}/0-first.ttf", latin)
    write(f"{t}/a-ayuthaya.ttf", thai)
    write(f"{t}/b-thonburi.ttf", thai)
    write(f"{t}/c-thai.ttf", latin)

    ttc = TTCollection()
    ttc.fonts = [thai_variant(700, True), thai_variant(400, False)]
    buf = io.BytesIO()
    ttc.save(buf)
    write(os.path.join(out, "collection", "pair.ttc"), buf.getvalue())

    h = os.path.join(out, "hostile")
    write(f"{h}/broken-thai.ttf", b"\x00\x01\x00\x00" + b"\xff" * 300)
    padded(f"{h}/huge-thai.ttf", thai, 65 * MiB)
    fifo(f"{h}/x-thai.ttf")
    write(f"{h}/zz-thai.ttf", thai)

    for i in range(260):
        write(os.path.join(out, "many", "f%03d.ttf" % i), small_face("Tiny %03d" % i, 0xF0000 + i))

    for path in SYMBOLS:
        write(os.path.join(out, "symbols", os.path.basename(path)), open(path, "rb").read())

    for i in range(10):
        padded(os.path.join(out, "padded", "p%02d.ttf" % i), small_face("Tiny", 0xF1000 + i), 60 * MiB)


if __name__ == "__main__":
    main(sys.argv[1])
