#!/usr/bin/python3
"""A chartsheet between two worksheets, and what openpyxl reads of a book.

chart_sheets.py --make FILE writes the book: "Data" (numbers and a formula),
the chartsheet "Chart" drawing a bar chart of Data!B1:B3, then "After".
chart_sheets.py --describe FILE prints, one a line, each sheet's name and
kind in tab order, its chart count, then every cell of the worksheets
(formulas as their text), Python reprs.
"""
import sys

import openpyxl
from openpyxl.chart import BarChart, Reference


def make(path):
    wb = openpyxl.Workbook()
    data = wb.active
    data.title = "Data"
    for row, (label, n) in enumerate([("a", 3), ("b", 5), ("c", 8)], start=1):
        data.cell(row, 1, label)
        data.cell(row, 2, n)
    data["C1"] = "=SUM(B1:B3)"
    chart_sheet = wb.create_chartsheet("Chart")
    chart = BarChart()
    chart.add_data(Reference(data, min_col=2, min_row=1, max_row=3))
    chart.set_categories(Reference(data, min_col=1, min_row=1, max_row=3))
    chart_sheet.add_chart(chart)
    after = wb.create_sheet("After")
    after["A1"] = "tail"
    after["B2"] = 2.5
    wb.save(path)


def describe(path):
    wb = openpyxl.load_workbook(path)
    for sheet in wb.sheetnames:
        ws = wb[sheet]
        print(repr(sheet), type(ws).__name__, len(ws._charts))
    for ws in wb.worksheets:
        for row in ws.iter_rows():
            for c in row:
                if c.value is not None:
                    print(ws.title, c.coordinate, repr(c.value))


if __name__ == "__main__":
    if sys.argv[1] == "--make":
        make(sys.argv[2])
    else:
        describe(sys.argv[2])
