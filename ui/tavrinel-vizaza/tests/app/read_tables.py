#!/usr/bin/python3
"""Prints each table of a saved workbook as openpyxl reads it: sheet, name,
ref, header row count, totals row count and style name, one line each."""
import sys

import openpyxl

wb = openpyxl.load_workbook(sys.argv[1])
for ws in wb.worksheets:
    for table in sorted(ws.tables.values(), key=lambda t: t.name):
        name = table.name
        style = table.tableStyleInfo.name if table.tableStyleInfo is not None else ""
        print("%s\t%s\t%s\t%s\t%s\t%s" % (ws.title, name, table.ref, table.headerRowCount, table.totalsRowCount or 0,
                                          style))
