#!/usr/bin/python3
"""Writes the workbook the formula bar, gutter, page and note tests use
(committed as tests/data/overlay.xlsx): rows 2 to 7 grouped two levels deep
with their summary in row 8, notes at B2 and D30, a web link at C2 and a
place link at C3, a list rule on E2, a table with a total row in G2:H5, a
print area A1:F60 and manual row breaks before rows 21 and 41."""

import sys

import openpyxl
from openpyxl.comments import Comment
from openpyxl.worksheet.datavalidation import DataValidation
from openpyxl.worksheet.hyperlink import Hyperlink
from openpyxl.worksheet.pagebreak import Break
from openpyxl.worksheet.table import Table

out = sys.argv[1] if len(sys.argv) > 1 else "."

wb = openpyxl.Workbook()
s = wb.active
s.title = "Лист1"
for r in range(1, 61):
    s.cell(row=r, column=1, value=r)
for r in range(2, 8):
    s.row_dimensions[r].outline_level = 1
for r in range(4, 6):
    s.row_dimensions[r].outline_level = 2
s["B2"] = "заметка"
s["B2"].comment = Comment("Проверить итог", "Автор")
s["D30"].comment = Comment("Далеко внизу", "Автор")
s["C2"] = "сайт"
s["C2"].hyperlink = "https://example.org/"
s["C3"] = "место"
s["C3"].hyperlink = Hyperlink(ref="C3", location="'Лист1'!A50")
dv = DataValidation(type="list", formula1='"Да,Нет,Может быть"', allow_blank=True)
s.add_data_validation(dv)
dv.add("E2")
s["G2"], s["H2"] = "Имя", "Сумма"
for i, (name, v) in enumerate([("а", 1), ("б", 2)], start=3):
    s.cell(row=i, column=7, value=name)
    s.cell(row=i, column=8, value=v)
s["G5"] = "Итог"
s["H5"] = "=SUBTOTAL(109,H3:H4)"
t = Table(displayName="Таблица1", ref="G2:H5")
t.totalsRowCount = 1
s.add_table(t)
s.print_area = "A1:F60"
s.row_breaks.append(Break(id=20))
s.row_breaks.append(Break(id=40))
wb.save(f"{out}/overlay.xlsx")
