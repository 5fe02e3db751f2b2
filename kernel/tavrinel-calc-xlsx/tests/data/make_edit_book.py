#!/usr/bin/python3
"""The workbook the row and column edit comparison starts from.

make_edit_book.py OUT.xlsx writes one sheet, "Data", carrying row heights,
merges, comments, conditional formats, validations, hyperlinks, an
autofilter, a print area and frozen panes over A1:J40.
"""
import sys

import openpyxl
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule, FormulaRule
from openpyxl.styles import PatternFill
from openpyxl.worksheet.datavalidation import DataValidation

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Data"
for r in range(1, 41):
    for c in range(1, 11):
        ws.cell(r, c, r * 100 + c)
for r, h in {2: 30, 6: 20, 10: 25, 40: 12}.items():
    ws.row_dimensions[r].height = h
for area in ("B2:C3", "E8:F9", "A12:A14", "H5:J5", "D30:E31"):
    ws.merge_cells(area)
for cell, text in {"B5": "five", "D10": "ten", "G2": "two", "A1": "one", "J40": "last"}.items():
    ws[cell].comment = Comment(text, "Tester")
red = PatternFill(start_color="FFC7CE", end_color="FFC7CE", fill_type="solid")
ws.conditional_formatting.add("D2:D20", CellIsRule(operator="greaterThan", formula=["500"], fill=red))
ws.conditional_formatting.add("A1:A10", FormulaRule(formula=["$B$2>100"], fill=red))
ws.conditional_formatting.add("F12:G15", FormulaRule(formula=["Data!$C$4>100"], fill=red))
listed = DataValidation(type="list", formula1='"a,b,c"')
listed.add("C2:C10")
whole = DataValidation(type="whole", operator="between", formula1="1", formula2="$A$1")
whole.add("F5:F6")
whole.add("H20")
ws.add_data_validation(listed)
ws.add_data_validation(whole)
ws["A20"].hyperlink = "https://example.org/a"
ws["B22"].hyperlink = "#Data!A1"
ws.auto_filter.ref = "A16:D26"
ws.print_area = "A1:H30"
ws.freeze_panes = "C4"
wb.save(sys.argv[1])
