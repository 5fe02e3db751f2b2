"""Prints the cached value of every formula cell of a workbook as openpyxl
reads it (data_only=True), one a line: sheet, cell, kind (n, s, b, e) and
the value, separated by tabs; numbers in repr form."""
import datetime
import sys

import openpyxl
from openpyxl.utils.datetime import to_excel

path = sys.argv[1]
formulas = openpyxl.load_workbook(path)
values = openpyxl.load_workbook(path, data_only=True)
ERRORS = {"#NULL!", "#DIV/0!", "#VALUE!", "#REF!", "#NAME?", "#NUM!", "#N/A"}
for ws in formulas.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if not (isinstance(c.value, str) and c.value.startswith("=")) and c.data_type != "f":
                continue
            v = values[ws.title][c.coordinate].value
            if v is None:
                continue
            if isinstance(v, (datetime.datetime, datetime.date, datetime.time)):
                # Cells shown as dates hold serials of the book's system.
                kind, text = "n", repr(float(to_excel(v, values.epoch)))
            elif isinstance(v, bool):
                kind, text = "b", "TRUE" if v else "FALSE"
            elif isinstance(v, (int, float)):
                kind, text = "n", repr(float(v))
            elif isinstance(v, str) and v in ERRORS:
                kind, text = "e", v
            else:
                kind, text = "s", str(v)
            print(f"{ws.title}\t{c.coordinate}\t{kind}\t{text}")
