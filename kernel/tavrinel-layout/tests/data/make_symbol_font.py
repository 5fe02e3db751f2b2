#!/usr/bin/python3
"""Writes symbol.ttf: a face whose only character map is a symbol-encoded
(3, 0) subtable covering U+F020..U+F0FF, the way symbol fonts store their
characters. Run by hand; the output is committed."""
import os

from fontTools.fontBuilder import FontBuilder
from fontTools.pens.ttGlyphPen import TTGlyphPen

HERE = os.path.dirname(os.path.abspath(__file__))


def box():
    pen = TTGlyphPen(None)
    pen.moveTo((100, 0))
    pen.lineTo((100, 700))
    pen.lineTo((500, 700))
    pen.lineTo((500, 0))
    pen.closePath()
    return pen.glyph()


names = [".notdef"] + [f"s{c:04X}" for c in range(0xF020, 0xF100)]
fb = FontBuilder(1000, isTTF=True)
fb.setupGlyphOrder(names)
fb.setupCharacterMap({c: f"s{c:04X}" for c in range(0xF020, 0xF100)})
fb.setupGlyf({n: box() for n in names})
fb.setupHorizontalMetrics({n: (600, 100) for n in names})
fb.setupHorizontalHeader(ascent=800, descent=-200)
fb.setupNameTable({"familyName": "Symbolic", "styleName": "Regular"})
fb.setupOS2(sTypoAscender=800, sTypoDescender=-200, usWinAscent=800, usWinDescent=200)
fb.setupPost()
cmap = fb.font["cmap"]
cmap.tables = [t for t in cmap.tables if t.platformID == 3]
for t in cmap.tables:
    t.platEncID = 0
fb.save(os.path.join(HERE, "symbol.ttf"))
