"""Prints what a saved workbook holds, as openpyxl and zipfile read it: the
macro project's presence, each sheet's filled cells and the cells' links."""
import re
import sys
import zipfile

import openpyxl

path = sys.argv[1]
with zipfile.ZipFile(path) as z:
    print("vba", 1 if "xl/vbaProject.bin" in z.namelist() else 0)
    types = z.read("[Content_Types].xml").decode("utf-8")
    main = re.search(r'PartName="/xl/workbook.xml" ContentType="([^"]+)"', types)
    print("type", main.group(1).rsplit(".", 2)[-2] if main else "?")
wb = openpyxl.load_workbook(path, keep_vba=True)
for ws in wb.worksheets:
    for row in ws.iter_rows():
        for cell in row:
            if cell.value is not None:
                print(f"{ws.title}!{cell.coordinate}={cell.value}")
            if cell.hyperlink is not None and cell.hyperlink.target:
                print(f"link {ws.title}!{cell.coordinate} {cell.hyperlink.target}")
