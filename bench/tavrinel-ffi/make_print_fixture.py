#!/usr/bin/python3
"""Writes the print bench's workbooks with xlsxwriter: a sheet of 100,000
rows by 10 columns (numbers, texts, thin borders, a colour scale over the
numbers) and a one-cell book for the reference's start-up.

    make_print_fixture.py FOLDER"""
import os
import sys

import xlsxwriter


def main():
    folder = sys.argv[1]
    os.makedirs(folder, exist_ok=True)
    wb = xlsxwriter.Workbook(os.path.join(folder, "sheet.xlsx"), {"constant_memory": True})
    ws = wb.add_worksheet("Data")
    framed = wb.add_format({"border": 1})
    for r in range(100_000):
        for c in range(10):
            if c % 2 == 0:
                ws.write_number(r, c, (r * 37 + c * 11) % 1000 / 7, framed)
            else:
                ws.write_string(r, c, f"text {r}-{c}", framed)
    ws.conditional_format(0, 0, 99_999, 0, {"type": "3_color_scale"})
    wb.close()
    wb = xlsxwriter.Workbook(os.path.join(folder, "one.xlsx"))
    wb.add_worksheet("One").write(0, 0, 1)
    wb.close()


if __name__ == "__main__":
    main()
