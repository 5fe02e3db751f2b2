#!/usr/bin/python3
"""Prints a saved workbook's outline as openpyxl reads it: per sheet the
summary sides, then the rows and columns with a level or hidden."""

import sys

import openpyxl


def main(path):
    wb = openpyxl.load_workbook(path)
    for ws in wb.worksheets:
        pr = ws.sheet_properties.outlinePr
        below = pr.summaryBelow if pr is not None and pr.summaryBelow is not None else True
        right = pr.summaryRight if pr is not None and pr.summaryRight is not None else True
        print("sheet", repr(ws.title), "below", bool(below), "right", bool(right))
        for i, d in sorted(ws.row_dimensions.items()):
            if d.outlineLevel or d.hidden:
                print(" row", i, d.outlineLevel or 0, bool(d.hidden))
        for k, d in sorted(ws.column_dimensions.items()):
            if d.outlineLevel or d.hidden:
                print(" col", k, d.min, d.max, d.outlineLevel or 0, bool(d.hidden))


main(sys.argv[1])
