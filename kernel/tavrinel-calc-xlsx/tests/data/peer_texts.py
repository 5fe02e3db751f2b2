#!/usr/bin/python3
"""Underline kinds, texts with carriage returns and white space, and a sheet
name of another script in a defined name, as openpyxl writes and reads them.

peer_texts.py --make OUT writes OUT/texts-openpyxl.xlsx.
peer_texts.py --describe FILE prints what openpyxl reads: the sheet names,
then every cell of the first sheet (formulas by their cached values) with its
font's underline, then the defined names, one a line, Python reprs.
"""
import sys

import openpyxl
from openpyxl.styles import Font
from openpyxl.workbook.defined_name import DefinedName

SHEET = "Sheet\u30fb1"


def make(out):
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.title = SHEET
    for row, kind in enumerate(["single", "double", "singleAccounting", "doubleAccounting"], start=1):
        ws.cell(row, 1, row).font = Font(underline=kind)
    for row, text in enumerate(["a\r\nb", " lead", "trail ", "\r", "tab\t"], start=1):
        ws.cell(row, 2, text)
        ws.cell(row, 3, f"=B{row}&\"\"")
    wb.defined_names.append(DefinedName("Rng", attr_text=f"{SHEET}!$A$1:$A$4"))
    wb.save(f"{out}/texts-openpyxl.xlsx")


def describe(path):
    wb = openpyxl.load_workbook(path, data_only=True)
    print(repr(wb.sheetnames))
    for row in wb.worksheets[0].iter_rows():
        for c in row:
            if c.value is None:
                continue
            print(c.coordinate, repr(c.value), repr(c.font.underline))
    for d in wb.defined_names.definedName:
        print(d.name, repr(d.attr_text))


if __name__ == "__main__":
    if sys.argv[1] == "--make":
        make(sys.argv[2])
    else:
        describe(sys.argv[2])
