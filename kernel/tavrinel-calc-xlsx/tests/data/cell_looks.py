"""Prints the look of every cell of a workbook as openpyxl reads it, one a
line: sheet, cell, number format, then 1 or 0 for bold, italic, strike and
wrap, separated by tabs."""
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for c in row:
            f = c.font
            flags = [bool(f.b), bool(f.i), bool(f.strike), bool(c.alignment.wrap_text)]
            print("\t".join([ws.title, c.coordinate, c.number_format] + ["1" if x else "0" for x in flags]))
