#!/usr/bin/python3
"""Writes the workbook the bar tests use (committed as tests/data/bars.xlsx):
eight sheets of which two are hidden, the third protected, the second a
filtered list with four of its ten rows hidden, and texts with "маркетинг"
and "000" on several sheets."""

import sys

import openpyxl

out = sys.argv[1] if len(sys.argv) > 1 else "."

wb = openpyxl.Workbook()
names = ["Итоги", "Список", "Защита", "Скрытый1", "Маркетинг", "Скрытый2", "Числа", "Последний"]
sheets = [wb.active] + [wb.create_sheet(n) for n in names[1:]]
for ws, name in zip(sheets, names):
    ws.title = name

itogi = sheets[0]
itogi["A1"] = "маркетинг"
itogi["A2"] = 12
itogi["B2"] = 3.25
itogi["A3"] = "отдел 000"
itogi["B3"] = 123456789012
itogi["C1"] = "текст"
itogi["C2"] = "ещё"

lst = sheets[1]
lst["A1"] = "Отдел"
lst["B1"] = "Сумма"
for i in range(10):
    lst.cell(row=2 + i, column=1, value="маркетинг" if i % 2 == 0 else "склад")
    lst.cell(row=2 + i, column=2, value=(i + 1) * 100)
lst.auto_filter.ref = "A1:B11"
lst.auto_filter.add_filter_column(0, ["маркетинг", "склад"])
for r in (3, 5, 7, 9):
    lst.row_dimensions[r].hidden = True

prot = sheets[2]
prot["A1"] = "маркетинг 000"
prot.protection.sheet = True

sheets[3]["A1"] = "маркетинг скрыт"
sheets[3].sheet_state = "hidden"
sheets[4]["A1"] = "маркетинг"
sheets[4]["B5"] = "план маркетинг"
sheets[5]["A1"] = "000"
sheets[5].sheet_state = "hidden"
sheets[6]["A1"] = "000"
sheets[6]["A2"] = 1000
sheets[7]["C3"] = "маркетинг 000"
wb.save(f"{out}/bars.xlsx")
