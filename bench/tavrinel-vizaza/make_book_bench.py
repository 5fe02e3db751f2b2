#!/usr/bin/python3
"""The workbook of the adapter's bench: 100,000 rows by 10 columns of
numbers and shared strings, one formula in ten cells, 200 cell styles; and a
one-cell workbook that times an office suite's start-up."""
import sys

from openpyxl import Workbook
from openpyxl.cell import WriteOnlyCell
from openpyxl.styles import Font, PatternFill

big, small, rows = sys.argv[1], sys.argv[2], int(sys.argv[3]) if len(sys.argv) > 3 else 100_000

wb = Workbook(write_only=True)
ws = wb.create_sheet("Данные")
styles = [(Font(bold=i % 2 == 0, color=f"{(i * 40503) % 0xFFFFFF:06X}"),
           PatternFill("solid", fgColor=f"{(i * 7919 + 0x404040) % 0xFFFFFF:06X}")) for i in range(200)]
words = ["альфа", "бета", "гамма", "дельта", "эпсилон", "дзета", "эта", "тета"]
for r in range(1, rows + 1):
    row = []
    for c in range(10):
        k = r * 10 + c
        if k % 10 == 9:
            value = f"=A{r}*2+B{r}"
        elif c % 2 == 1:
            value = f"{words[k % len(words)]} {k % 977}"
        else:
            value = (k * 37 % 100003) / 8
        cell = WriteOnlyCell(ws, value=value)
        if k % 50 == 0:
            cell.font, cell.fill = styles[(k // 50) % 200]
        row.append(cell)
    ws.append(row)
wb.save(big)

one = Workbook()
one.active["A1"] = 1
one.save(small)
