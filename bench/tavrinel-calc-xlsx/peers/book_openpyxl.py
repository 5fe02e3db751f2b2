# The benchmark book written with openpyxl's write-only mode: prints
# "seconds peak_kib". /usr/bin/python3 book_openpyxl.py OUT
import resource
import sys
import time

import openpyxl
from openpyxl.cell import WriteOnlyCell
from openpyxl.comments import Comment
from openpyxl.formatting.rule import CellIsRule
from openpyxl.styles import Font

ROWS, COLS, STYLES, NOTES, RULES = 100_000, 10, 20, 10_000, 1_000
start = time.perf_counter()
wb = openpyxl.Workbook(write_only=True)
ws = wb.create_sheet("Data")
fonts = [Font(bold=i % 2 == 1, color="FF%06X" % (i * 4099)) for i in range(STYLES)]
codes = ["0.%s" % ("0" * (i % 5)) for i in range(STYLES)]
for r in range(ROWS):
    row = []
    for c in range(COLS):
        if c < 4:
            v = r * 0.5 + c
        elif c < 6:
            v = "repeated %d" % (r % 100)
        elif c < 8:
            v = "distinct %d" % (r * COLS + c)
        elif c == 8:
            v = "=A%d+B%d" % (r + 1, r + 1)
        else:
            v = "=SUM(A%d:D%d)" % (r + 1, r + 1)
        cell = WriteOnlyCell(ws, value=v)
        cell.font = fonts[(r + c) % STYLES]
        cell.number_format = codes[(r + c) % STYLES]
        row.append(cell)
    ws.append(row)
notes = wb.create_sheet("Notes")
for k in range(RULES):
    notes.conditional_formatting.add("B%d" % (k + 1), CellIsRule(operator="greaterThan", formula=[str(k)], font=Font(color="FFFF0000")))
for k in range(NOTES):
    cell = WriteOnlyCell(notes, value=None)
    cell.comment = Comment("note %d" % k, "a%d" % (k % 7))
    notes.append([cell])
wb.save(sys.argv[1])
print("%.3f %d" % (time.perf_counter() - start, resource.getrusage(resource.RUSAGE_SELF).ru_maxrss))
