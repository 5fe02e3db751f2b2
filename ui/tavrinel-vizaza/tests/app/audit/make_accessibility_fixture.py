#!/usr/bin/python3
"""Writes tests/data/accessibility.xlsx: three sheets, merges on the first,
coloured texts on the second, a table without its header row on the third."""
import os

from openpyxl import Workbook
from openpyxl.styles import Font, PatternFill
from openpyxl.worksheet.table import Table

HERE = os.path.dirname(os.path.abspath(__file__))


def main():
    wb = Workbook()
    first = wb.active
    first.title = "Лист1"
    first["A1"] = "Заголовок"
    first.merge_cells("A1:C1")
    first["B3"] = "блок"
    first.merge_cells("B3:C4")

    colours = wb.create_sheet("Цвета")
    cases = [
        ("A1", "чёрный на белом", "000000", "FFFFFF"),
        ("A2", "без цветов", None, None),
        ("A3", "серый", "777777", "FFFFFF"),
        ("A4", "жёлтый", "FFFF00", "FFFFFF"),
        ("A5", "тёмно-серый", "595959", None),
        ("A7", None, "FFFFFF", "FFFFFF"),  # empty, white on white
        ("A8", 42, "FFFFFF", "FFFFCC"),
    ]
    for cell, value, text, fill in cases:
        if value is not None:
            colours[cell] = value
        if text:
            colours[cell].font = Font(color="FF" + text)
        if fill:
            colours[cell].fill = PatternFill("solid", fgColor="FF" + fill)

    third = wb.create_sheet("Лист3")
    for r in range(1, 5):
        for c in range(1, 4):
            third.cell(row=r, column=c, value=r * 10 + c)
    table = Table(displayName="Без_заголовков", ref="A1:C4", headerRowCount=0)
    third.add_table(table)
    wb.save(os.path.join(HERE, "..", "..", "data", "accessibility.xlsx"))


if __name__ == "__main__":
    main()
