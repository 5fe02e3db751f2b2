#!/usr/bin/python3
"""Prints every bordered cell of a saved workbook's first sheet, one line
each: the cell, then per edge (left, right, top, bottom) its line style and
colour as openpyxl reads them ("-" for none)."""

import sys

import openpyxl


def edge(side):
    if side is None or side.style is None:
        return "-"
    color = side.color.rgb if side.color is not None and isinstance(side.color.rgb, str) else "auto"
    return "%s/%s" % (side.style, color[-6:] if color != "auto" else color)


ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for row in ws.iter_rows():
    for c in row:
        b = c.border
        edges = [edge(getattr(b, s)) for s in ("left", "right", "top", "bottom")]
        if any(e != "-" for e in edges):
            print(c.coordinate, " ".join(edges))
