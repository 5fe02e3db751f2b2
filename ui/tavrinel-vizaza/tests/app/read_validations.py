"""Prints what openpyxl reads of the first sheet's validation rules, one
line a rule in the file's order: cells, type, operator, both formulas
(numbers to nine significant digits), error style and error text."""
import sys

import openpyxl


def formula(text):
    if text is None:
        return "-"
    try:
        return "%.9g" % float(text)
    except ValueError:
        return text


ws = openpyxl.load_workbook(sys.argv[1]).worksheets[0]
for dv in ws.data_validations.dataValidation:
    print(dv.sqref, dv.type, dv.operator or "-", formula(dv.formula1), formula(dv.formula2), dv.errorStyle or "-",
          dv.error)
