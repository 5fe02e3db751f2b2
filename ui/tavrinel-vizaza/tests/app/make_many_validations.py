#!/usr/bin/python3
"""Writes a workbook with one validation rule a row of column A, as many
rows as asked: whole numbers from 1 to 10, stopping with "Правило {row}";
each cell holds 5, every hundredth 50.

usage: make_many_validations.py PATH ROWS"""
import sys

import openpyxl
from openpyxl.worksheet.datavalidation import DataValidation

path, rows = sys.argv[1], int(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
for r in range(1, rows + 1):
    ws.cell(r, 1).value = 50 if r % 100 == 0 else 5
    dv = DataValidation(type="whole", operator="between", formula1="1", formula2="10", allow_blank=True,
                        showErrorMessage=True, error="Правило %d" % r, sqref="A%d" % r)
    ws.add_data_validation(dv)
wb.save(path)
print("ok")
