#!/usr/bin/python3
"""Writes the workbook the cell-styling tests start from (committed as
tests/data/styling.xlsx): ten used rows by three used columns, a 2 x 2
block of four different looks, cells of odd font sizes and alignments, a
note and a link."""

import sys

import openpyxl
from openpyxl.comments import Comment
from openpyxl.styles import Alignment, Border, Font, PatternFill, Side

wb = openpyxl.Workbook()
s = wb.active
s.title = "Оформление"
for r in range(1, 11):
    for c in range(1, 4):
        s.cell(r, c, r * 10 + c)
thin = Side(style="thin")
s["A1"].font = Font(bold=True)
s["A1"].fill = PatternFill("solid", fgColor="FFFF00")
s["A1"].border = Border(left=thin, right=thin, top=thin, bottom=thin)
s["A1"].alignment = Alignment(horizontal="center")
s["A1"].number_format = "0.00"
s["B1"].font = Font(italic=True, color="0000FF")
s["B1"].number_format = "#,##0.00 ₽"
s["A2"].font = Font(underline="single")
s["A2"].border = Border(bottom=Side(style="thick", color="FF0000"))
s["A2"].alignment = Alignment(horizontal="right", vertical="top")
s["B2"].font = Font(strike=True)
s["B2"].fill = PatternFill("solid", fgColor="00B050")
s["B2"].number_format = "0%"
s["A3"].font = Font(size=11.5)
s["A4"].font = Font(size=72)
s["A6"].font = Font(size=8)
s["A7"].alignment = Alignment(horizontal="center", indent=0)
s["A8"].alignment = Alignment(indent=15, horizontal="left")
s["A5"].comment = Comment("Проверить", "Автор")
s["B5"].hyperlink = "https://example.org/"
wb.save(sys.argv[1] if len(sys.argv) > 1 else "styling.xlsx")
