#!/usr/bin/python3
"""Prints a saved workbook's column widths, row heights, hidden lines and
frozen panes as openpyxl reads them: "width <sheet> <column> <characters>",
"height <sheet> <row> <points>", "hidden <sheet> <column or row>",
"freeze <sheet> <cell or None>"."""

import sys

import openpyxl
from openpyxl.utils import get_column_letter

wb = openpyxl.load_workbook(sys.argv[1])
for i, ws in enumerate(wb.worksheets):
    for key, d in sorted(ws.column_dimensions.items()):
        # A run of like columns is one entry from min to max.
        for c in range(d.min or 1, (d.max or d.min or 1) + 1):
            if d.customWidth and d.width:
                print("width", i, get_column_letter(c), round(d.width, 2))
            if d.hidden:
                print("hidden", i, get_column_letter(c))
    for key, d in sorted(ws.row_dimensions.items()):
        if d.height is not None:
            print("height", i, key, d.height)
        if d.hidden:
            print("hidden", i, key)
    print("freeze", i, ws.freeze_panes)
