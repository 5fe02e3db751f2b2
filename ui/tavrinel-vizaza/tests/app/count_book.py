#!/usr/bin/python3
"""Prints, one line a sheet, what openpyxl counts in a workbook: cells with
a value, formulas among them, notes, links on cells with a value, tables."""
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    data = formulas = notes = links = 0
    for row in ws.iter_rows():
        for c in row:
            if c.comment is not None:
                notes += 1
            if c.value is None or c.value == "":
                continue
            data += 1
            if c.data_type == "f":
                formulas += 1
            if c.hyperlink is not None:
                links += 1
    print(data, formulas, notes, links, len(ws.tables))
