#!/usr/bin/python3
"""Writes the workbook the grid tests use (committed as tests/data/grid.xlsx):
column widths in characters, row heights in points, hidden lines, merges,
frozen panes on the second sheet, fills and borders of every line style."""

import sys

import openpyxl
from openpyxl.styles import Alignment, Border, PatternFill, Side

out = sys.argv[1] if len(sys.argv) > 1 else "."

STYLES = ["thin", "medium", "thick", "dashed", "dotted", "double", "hair", "mediumDashed",
          "dashDot", "mediumDashDot", "dashDotDot", "mediumDashDotDot", "slantDashDot"]

wb = openpyxl.Workbook()
a = wb.active
a.title = "Размеры"


def px(n):
    """The file width the reader turns into n pixels."""
    return int(n * 256 / 7) / 256


a.column_dimensions["B"].width = px(6)
a.column_dimensions["C"].width = px(65)
a.column_dimensions["D"].width = px(64)
a.column_dimensions["E"].width = px(145)
a.column_dimensions["F"].hidden = True
a.row_dimensions[3].height = 30
a.row_dimensions[4].height = 30
a.row_dimensions[4].hidden = True
a.row_dimensions[6].hidden = True
a["A1"] = "угол"
a["A7"] = "длинный текст с переносом по словам в узкой ячейке"
a["A7"].alignment = Alignment(wrap_text=True)
a["A100"] = 100
a.merge_cells("H2:J4")
a["H2"] = "объединено"
a["C10"].fill = PatternFill("solid", fgColor="FFFF00")
a["D10"].fill = PatternFill("solid", fgColor="000080")
for i, name in enumerate(STYLES):
    a.cell(row=20 + 2 * i, column=2).border = Border(left=Side(style=name), right=Side(style=name),
                                                     top=Side(style=name), bottom=Side(style=name, color="FF0000"))

b = wb.create_sheet("Закреплено")
b.freeze_panes = "C4"  # 3 rows, 2 columns
for r in range(1, 60):
    b.cell(row=r, column=1, value=r)
b.row_dimensions[5].height = 45
b.merge_cells("B6:D6")
wb.save(f"{out}/grid.xlsx")
