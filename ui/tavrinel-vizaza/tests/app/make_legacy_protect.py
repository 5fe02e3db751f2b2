#!/usr/bin/python3
"""Writes the workbook whose protection carries only the old 16-bit password
hashes (committed as tests/data/legacy-protect.xlsx): the first sheet
protected with "Kvartal3", the structure with "Kniga77", as openpyxl hashes
them, with no salted form beside them."""

import sys

import openpyxl
from openpyxl.workbook.protection import WorkbookProtection

out = sys.argv[1] if len(sys.argv) > 1 else "."

wb = openpyxl.Workbook()
ws = wb.active
ws.title = "Отчёт"
ws["A1"] = "Итог"
ws["B2"] = 42
ws.protection.sheet = True
ws.protection.password = "Kvartal3"
wb.create_sheet("Черновик")
wb.security = WorkbookProtection(workbookPassword="Kniga77", lockStructure=True)
wb.save(f"{out}/legacy-protect.xlsx")
