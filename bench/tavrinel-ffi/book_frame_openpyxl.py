#!/usr/bin/python3
"""openpyxl side of bench-ffi-book: the same block's values and styles read
from a loaded workbook, the median of several rounds."""
import sys
import time

import openpyxl

path, rows, cols, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), int(sys.argv[4])
ws = openpyxl.load_workbook(path, data_only=True).active
times = []
for _ in range(rounds):
    t0 = time.perf_counter()
    for row in ws.iter_rows(min_row=1, max_row=rows, max_col=cols):
        for cell in row:
            cell.value, cell.number_format, cell.font, cell.fill, cell.protection
    times.append(time.perf_counter() - t0)
times.sort()
print(f"openpyxl reads of {rows} x {cols} cells: {times[len(times) // 2] * 1e3:.3f} ms")
