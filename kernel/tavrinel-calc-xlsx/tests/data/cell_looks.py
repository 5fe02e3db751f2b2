"""Prints the look of every cell of a workbook as openpyxl reads it, one a
line: sheet, cell, number format, 1 or 0 for bold, italic, strike, wrap and
underline, the horizontal alignment, and the solid fill as six hex digits
("-" for none, "?" for a colour given other than as RGB), separated by tabs."""
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            f = c.font
            flags = [bool(f.b), bool(f.i), bool(f.strike), bool(c.alignment.wrap_text), bool(f.u)]
            fill = "-"
            if c.fill.patternType == "solid":
                colour = c.fill.fgColor
                fill = colour.rgb[-6:].upper() if colour.type == "rgb" else "?"
            print("\t".join([ws.title, c.coordinate, c.number_format] + ["1" if x else "0" for x in flags] +
                             [c.alignment.horizontal or "general", fill]))
