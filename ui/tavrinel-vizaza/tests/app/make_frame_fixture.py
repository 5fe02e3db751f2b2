#!/usr/bin/python3
"""Writes the workbook the frame tests use (committed as
tests/data/frame.xlsx): four sheets of which the second and the fourth are
hidden, the first used to F20 with a bold cell at C3."""

import sys

import openpyxl

out = sys.argv[1] if len(sys.argv) > 1 else "."

wb = openpyxl.Workbook()
a = wb.active
a.title = "Первый"
a["A1"] = 1
a["B2"] = "текст"
a["C3"].font = openpyxl.styles.Font(bold=True, name="Arial", size=14)
a["C3"] = "жирный"
a["F20"] = "край"
b = wb.create_sheet("Скрытый")
b["A1"] = 2
b.sheet_state = "hidden"
c = wb.create_sheet("Третий")
c["A1"] = 3
d = wb.create_sheet("Последний скрытый")
d.sheet_state = "hidden"
wb.save(f"{out}/frame.xlsx")

