#!/usr/bin/python3
"""Writes the workbook the window tests start from (committed as
tests/data/window.xlsx): three sheets with constants, formulas, number
formats, styles, a merge, a note, hidden rows, an autofilter and a rule."""

import sys

import openpyxl
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Alignment, Font, PatternFill

wb = openpyxl.Workbook()
a = wb.active
a.title = "Данные"
for r in range(1, 13):
    a.cell(r, 1, r * 10)
    a.cell(r, 2, f"=A{r}*2")
    a.cell(r, 3, f"текст {r}")
a["D1"] = 0.25
a["D1"].number_format = "0%"
a["D2"] = 1234.5
a["D2"].number_format = "#,##0.00"
a["C1"].font = Font(bold=True, name="Arial", size=14, color="FF0000")
a["C2"].fill = PatternFill("solid", fgColor="FFFF00")
a["C3"].alignment = Alignment(horizontal="center", wrap_text=True)
a.merge_cells("F1:G2")
a["F1"] = "слитые"
a["E5"] = "заметка здесь"
a["E5"].comment = Comment("Проверить", "Автор")
a.row_dimensions[7].hidden = True
a.auto_filter.ref = "A1:C12"
a.conditional_formatting.add("A1:A12", CellIsRule(operator="greaterThan", formula=["50"], fill=PatternFill("solid", fgColor="00FF00")))
a.column_dimensions["C"].width = 20
a.freeze_panes = "A2"

b = wb.create_sheet("Итоги")
b["A1"] = "=SUM(Данные!A1:A12)"
b["A2"] = "=Данные!B3+1"
b["B1"] = "итог"

c = wb.create_sheet("Пусто")
c["A1"] = 1

wb.save(sys.argv[1])
