#!/usr/bin/python3
"""Prints the manual page breaks of a saved workbook's sheets as openpyxl
reads them: "rows <sheet> <ids>" and "cols <sheet> <ids>", each id the
index of the row or column a page starts at."""

import sys

import openpyxl

# A file object: the path the tests hand over may have no workbook extension.
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"))
for i, ws in enumerate(wb.worksheets):
    print("rows", i, *sorted(b.id for b in ws.row_breaks.brk))
    print("cols", i, *sorted(b.id for b in ws.col_breaks.brk))
