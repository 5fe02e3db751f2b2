#!/usr/bin/python3
"""The workbook of the cell-edit bench: A1 a number and 200,000 formulas
=$A$1*Cn+Dn in B1:B200000 over numbers in C and D."""
import sys

from openpyxl import Workbook

path, rows = sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 200_000
wb = Workbook(write_only=True)
ws = wb.create_sheet("Лист1")
for r in range(1, rows + 1):
    ws.append([2 if r == 1 else None, f"=$A$1*C{r}+D{r}", r % 97, r % 13])
wb.save(path)
