"""Writes a workbook whose autofilter holds a date group of month 13 over a
column of dates and, with "far", the same group on column 20,000, past the
sheet's last."""
import datetime
import sys
import zipfile

import openpyxl

path, far = sys.argv[1], sys.argv[2:] == ["far"]
wb = openpyxl.Workbook()
ws = wb.active
ws.append(["Город", "Число", "Дата"])
for i, (y, m, d) in enumerate([(2024, 3, 1), (2023, 5, 5), (2024, 12, 31), (2023, 1, 1)]):
    ws.append(["г%d" % i, i, datetime.date(y, m, d)])
    ws.cell(i + 2, 3).number_format = "DD.MM.YYYY"
base = path + ".base.xlsx"
wb.save(base)
with zipfile.ZipFile(base) as z:
    parts = {n: z.read(n) for n in z.namelist()}
group = '<filters><dateGroupItem year="2024" month="13" dateTimeGrouping="month"/></filters>'
outside = '<filterColumn colId="20000">%s</filterColumn>' % group if far else ""
auto = '<autoFilter ref="A1:C5">%s<filterColumn colId="2">%s</filterColumn></autoFilter>' % (outside, group)
sheet = parts["xl/worksheets/sheet1.xml"].decode()
parts["xl/worksheets/sheet1.xml"] = sheet.replace("</sheetData>", "</sheetData>" + auto, 1).encode()
with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
    for n, data in parts.items():
        z.writestr(n, data)
print("ok")
