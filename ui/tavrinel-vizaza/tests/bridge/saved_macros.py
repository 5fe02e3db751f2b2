"""Says whether a saved workbook holds a macro project (python's zipfile) and
whether openpyxl loads it keeping the project."""
import sys
import zipfile

import openpyxl

with zipfile.ZipFile(sys.argv[1]) as z:
    print("vba", 1 if "xl/vbaProject.bin" in z.namelist() else 0)
wb = openpyxl.load_workbook(open(sys.argv[1], "rb"), keep_vba=True)
print("loads" if wb.worksheets else "no sheets")
