"""Writes a workbook whose first sheet holds COUNT formula rules over A1:B5
(rule i: $A1 > i mod 7), each in its own conditionalFormatting element."""
import sys
import zipfile

import openpyxl

path, count = sys.argv[1], int(sys.argv[2])
wb = openpyxl.Workbook()
ws = wb.active
for r in range(1, 6):
    ws.cell(r, 1, r)
    ws.cell(r, 2, "t%d" % r)
base = path + ".base.xlsx"
wb.save(base)
with zipfile.ZipFile(base) as z:
    parts = {n: z.read(n) for n in z.namelist()}
sheet = parts["xl/worksheets/sheet1.xml"].decode()
extra = "".join('<conditionalFormatting sqref="A1:B5"><cfRule type="expression" priority="%d">'
                '<formula>$A1&gt;%d</formula></cfRule></conditionalFormatting>' % (i + 1, i % 7)
                for i in range(count))
parts["xl/worksheets/sheet1.xml"] = sheet.replace("</sheetData>", "</sheetData>" + extra, 1).encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
print("ok")
