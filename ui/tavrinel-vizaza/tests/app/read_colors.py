#!/usr/bin/python3
"""The font and fill colours of a saved workbook's first sheet as openpyxl
reads them: one line per cell that has either, "A1 font=RRGGBB fill=RRGGBB"
("-" for none), in row order."""
import sys

import openpyxl


def rgb(color):
    if color is None or not isinstance(color.rgb, str):
        return "-"
    return color.rgb[-6:].upper()


ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    for c in row:
        font = rgb(c.font.color) if c.font is not None else "-"
        fill = rgb(c.fill.fgColor) if c.fill is not None and c.fill.fill_type == "solid" else "-"
        if font != "-" or fill != "-":
            print("%s font=%s fill=%s" % (c.coordinate, font, fill))
