#!/usr/bin/python3
"""Prints, per font file given, the layout metrics by the store's rule as
fontTools reads OS/2, hhea and head: name, ascent, descent, line gap, hhea
line gap, units per em, bold, italic, monospaced."""
import sys

from fontTools.ttLib import TTFont

for path in sys.argv[1:]:
    font = TTFont(path, fontNumber=0, lazy=True)
    head, hhea = font["head"], font["hhea"]
    os2 = font["OS/2"] if "OS/2" in font else None
    height = hhea.ascent - hhea.descent + hhea.lineGap
    use_typo = os2 is not None and os2.fsSelection & 0x80
    if use_typo and os2.sTypoDescender <= 0 and os2.sTypoAscender >= 0 and \
            os2.sTypoAscender - os2.sTypoDescender + os2.sTypoLineGap > 0:
        metrics = (os2.sTypoAscender, -os2.sTypoDescender, os2.sTypoLineGap)
    elif os2 is not None and os2.usWinAscent:
        metrics = (os2.usWinAscent, os2.usWinDescent, max(0, height - os2.usWinAscent - os2.usWinDescent))
    else:
        metrics = (hhea.ascent, -hhea.descent, max(0, hhea.lineGap))
    selection = os2.fsSelection if os2 is not None else 0
    weight = os2.usWeightClass if os2 is not None else 400
    bold = int(bool(selection & 0x20) or weight >= 600)
    italic = int(bool(selection & 0x01))
    name = path.rsplit("/", 1)[-1]
    mono = int(bool(font["post"].isFixedPitch)) if "post" in font else 0
    print(name, *metrics, hhea.lineGap, head.unitsPerEm, bold, italic, mono)
