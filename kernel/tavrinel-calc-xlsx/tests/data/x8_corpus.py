#!/usr/bin/python3
"""Forty small workbooks as openpyxl writes them: sheet names of eight
scripts (unquoted in defined names), every underline kind, texts with
carriage returns and white space at either end, formulas whose results keep
that white space, formulas over ranges saved without dynamic-array marks, and
a chartsheet in every fifth book.

x8_corpus.py --make OUT writes OUT/book-NN.xlsx (NN from 00 to 39).
x8_corpus.py --describe FILE prints what openpyxl reads of one: each sheet's
kind and name, every cell that holds no formula with its font's underline, the
formula cells by place, and the defined names, one a line, Python reprs.
x8_corpus.py --describe-each FILE... writes that of each FILE to FILE.txt, in
one start of Python.
"""
import sys

import openpyxl
from openpyxl.chart import BarChart, Reference
from openpyxl.styles import Font
from openpyxl.workbook.defined_name import DefinedName

SCRIPTS = ["Лист", "Φύλλο", "表・一", "シート", "ورقة", "גיליון", "पत्र", "แผ่น"]
UNDERLINES = ["single", "double", "singleAccounting", "doubleAccounting"]
TEXTS = ["a\r\nb", " lead", "trail ", "\r", "tab\t", "plain"]


def make(out):
    for n in range(40):
        wb = openpyxl.Workbook()
        ws = wb.active
        name = f"{SCRIPTS[n % 8]}{n // 8}"
        ws.title = name
        for row in range(1, 5):
            ws.cell(row, 1, row * (n + 1)).font = Font(underline=UNDERLINES[(row + n) % 4])
        for row, text in enumerate(TEXTS, start=1):
            ws.cell(row, 2, text if (row + n) % 2 == 0 else text.upper())
            # The result keeps the text's own white space.
            ws.cell(row, 3, f'=B{row}&""')
        # Ranges in places that take one value: each narrows to the formula's row.
        ws["D2"] = "=A1:A4*10"
        ws["D3"] = "=A1:A4+B3:B6&\"\""
        ws["D4"] = "=SUM(A1:A4)"
        ws["E1"] = f"='{name}'!A2+1"
        wb.defined_names.append(DefinedName(f"Rng{n}", attr_text=f"{name}!$A$1:$A$4"))
        other = wb.create_sheet(f"{SCRIPTS[(n + 3) % 8]}x")
        other["A1"] = f"=SUM({name}!A1:A4)" if n % 2 == 0 else f"=COUNT(Rng{n})"
        other["A2"] = "text"
        if n % 5 == 0:
            chart_sheet = wb.create_chartsheet("Chart", 1)
            chart = BarChart()
            chart.add_data(Reference(ws, min_col=1, min_row=1, max_row=4))
            chart_sheet.add_chart(chart)
        wb.save(f"{out}/book-{n:02d}.xlsx")


def describe(path, out=sys.stdout):
    wb = openpyxl.load_workbook(path)
    for sheet in wb._sheets:
        print(type(sheet).__name__, repr(sheet.title), file=out)
        if not hasattr(sheet, "iter_rows"):
            continue
        for row in sheet.iter_rows():
            for cell in row:
                if cell.value is None:
                    continue
                if cell.data_type == "f":
                    print(cell.coordinate, "formula", file=out)
                else:
                    print(cell.coordinate, repr(cell.value), repr(cell.font.underline), file=out)
    for d in sorted(wb.defined_names.definedName, key=lambda d: d.name):
        print(repr(d.name), repr(d.attr_text), file=out)


if __name__ == "__main__":
    if sys.argv[1] == "--make":
        make(sys.argv[2])
    elif sys.argv[1] == "--describe-each":
        for path in sys.argv[2:]:
            with open(path + ".txt", "w", encoding="utf-8") as out:
                describe(path, out)
    else:
        describe(sys.argv[2])
