#!/usr/bin/python3
"""Writes a workbook of one sheet with 100,000 merged ranges A1:B1, A3:B3, ...
to the path given: the sheet XML patched directly, as openpyxl's own
merge_cells checks every earlier range and takes minutes."""
import openpyxl, sys, zipfile
src = sys.argv[1] + ".src.xlsx"
wb = openpyxl.Workbook(); wb.active["A1"] = 1; wb.save(src)
merges = "".join('<mergeCell ref="A%d:B%d"/>' % (2 * k + 1, 2 * k + 1) for k in range(100000))
with zipfile.ZipFile(src) as zin, zipfile.ZipFile(sys.argv[1], "w", zipfile.ZIP_DEFLATED) as zout:
    for item in zin.infolist():
        data = zin.read(item.filename)
        if item.filename == "xl/worksheets/sheet1.xml":
            data = data.replace(b"</sheetData>", b'</sheetData><mergeCells count="100000">' + merges.encode() + b"</mergeCells>", 1)
        zout.writestr(item, data)
