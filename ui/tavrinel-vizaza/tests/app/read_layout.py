#!/usr/bin/python3
"""Prints a saved workbook's column widths, row heights and frozen panes as
openpyxl reads them: "width <sheet> <column> <characters>",
"height <sheet> <row> <points>", "freeze <sheet> <cell or None>"."""

import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
for i, ws in enumerate(wb.worksheets):
    for key, d in sorted(ws.column_dimensions.items()):
        if d.customWidth and d.width:
            print("width", i, key, round(d.width, 2))
    for key, d in sorted(ws.row_dimensions.items()):
        if d.height is not None:
            print("height", i, key, d.height)
    print("freeze", i, ws.freeze_panes)
