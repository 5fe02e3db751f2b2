#!/usr/bin/python3
"""Writes the workbooks the page-break preview tests use (committed in
tests/data): breaks.xlsx with two print areas, A1:AD40 and A46:C60, a
manual row break before row 12 and a column break before column AB; and
many-breaks.xlsx with 4,096 manual row breaks, one before every row from
2 on, far more than a sheet may hold."""

import sys

import openpyxl
from openpyxl.worksheet.pagebreak import Break

out = sys.argv[1] if len(sys.argv) > 1 else "."

wb = openpyxl.Workbook()
s = wb.active
s.title = "Лист1"
for r in range(1, 61):
    s.cell(row=r, column=1, value=r)
s["AD40"] = "конец"
s.print_area = ["A1:AD40", "A46:C60"]
s.row_breaks.append(Break(id=11))
s.col_breaks.append(Break(id=27))
wb.save(f"{out}/breaks.xlsx")

wb = openpyxl.Workbook()
s = wb.active
s.title = "Лист1"
s["A1"] = 1
s["A5000"] = 5000
for r in range(1, 4097):
    s.row_breaks.append(Break(id=r))
wb.save(f"{out}/many-breaks.xlsx")
