#!/usr/bin/python3
"""The book of the row-insertion benchmark: on its first sheet 1,000,000 row
heights, 20,000 comments, 5,000 merges, 2,000 validations and 2,000
conditional formats, placed as bench_moves.cpp places them (which counts
from 0 where this counts from 1).

make_move_book.py OUT.xlsx
"""
import sys

import openpyxl
from openpyxl.comments import Comment
from openpyxl.formatting.rule import FormulaRule
from openpyxl.worksheet.datavalidation import DataValidation

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Sheet1"
for r in range(1, 1_000_001):
    ws.row_dimensions[r].height = 12 + (r - 1) % 7
for i in range(20_000):
    ws.cell(i * 40 + 4, i % 30 + 1).comment = Comment(f"note {i}", "Bench")
for i in range(5_000):
    ws.merge_cells(start_row=i * 150 + 11, start_column=41, end_row=i * 150 + 12, end_column=42)
for i in range(2_000):
    dv = DataValidation(type="whole", operator="between", formula1="$A$1", formula2=f"$B{i * 400 + 6}")
    dv.add(f"AY{i * 400 + 6}:AY{i * 400 + 21}")
    ws.add_data_validation(dv)
    ws.conditional_formatting.add(f"BI{i * 400 + 6}:BI{i * 400 + 21}", FormulaRule(formula=["$B$2>100"]))
wb.save(sys.argv[1])
