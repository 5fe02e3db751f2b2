#!/usr/bin/python3
"""The book of the row-insertion benchmark: on its first sheet 1,000,000 row
heights, 20,000 comments, 5,000 merges, 2,000 validations and 2,000
conditional formats, placed as bench_moves.cpp places them.

make_move_book.py OUT.xlsx
"""
import sys

import xlsxwriter
from xlsxwriter.utility import xl_rowcol_to_cell

wb = xlsxwriter.Workbook(sys.argv[1])
ws = wb.add_worksheet("Sheet1")
for r in range(1_000_000):
    ws.set_row(r, 12 + r % 7)
for i in range(20_000):
    ws.write_comment(i * 40 + 3, i % 30, f"note {i}", {"author": "Bench"})
for i in range(5_000):
    ws.merge_range(i * 150 + 10, 40, i * 150 + 11, 41, "")
red = wb.add_format({"bg_color": "#FFC7CE"})
for i in range(2_000):
    ws.data_validation(i * 400 + 5, 50, i * 400 + 20, 50,
                       {"validate": "integer", "criteria": "between", "minimum": "=$A$1",
                        "maximum": f"=$B{i * 400 + 7}"})
    ws.conditional_format(i * 400 + 5, 60, i * 400 + 20, 60,
                          {"type": "formula", "criteria": "=$B$2>100", "format": red})
wb.close()
