#!/usr/bin/python3
"""The peers' side of bench-vizaza-book: LibreOffice Calc's hidden load of
the bench workbook (its start-up taken as the load of a one-cell book) and
its getDataArray of the frame's block; openpyxl's load_workbook of the same
file. Medians of several rounds."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import openpyxl  # noqa: E402
import uno  # noqa: E402

big, small, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])


def median(times):
    times.sort()
    return times[len(times) // 2]


office, desktop = connect(tempfile.mkdtemp(), "vizaza_book_bench")


def load(path):
    t0 = time.perf_counter()
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(path)), "_blank", 0,
                                       (prop("Hidden", True),))
    return doc, time.perf_counter() - t0


doc, _ = load(small)  # the first load starts what the office starts once
doc.close(True)
one = []
for _ in range(rounds):
    doc, t = load(small)
    one.append(t)
    doc.close(True)
loads = []
for _ in range(rounds):
    doc, t = load(big)
    loads.append(t)
    sheet = doc.Sheets.getByIndex(0)
    block = []
    for _ in range(20):
        t0 = time.perf_counter()
        sheet.getCellRangeByPosition(0, 50_000, 29, 50_059).getDataArray()
        block.append(time.perf_counter() - t0)
    doc.close(True)
office.terminate()
print(f"LibreOffice load: {median(loads) * 1e3:.0f} ms, one-cell book {median(one) * 1e3:.0f} ms, "
      f"difference {(median(loads) - median(one)) * 1e3:.0f} ms")
print(f"LibreOffice getDataArray of 60 x 30: {median(block) * 1e3:.3f} ms")
opened = []
for _ in range(max(1, rounds // 2)):
    t0 = time.perf_counter()
    openpyxl.load_workbook(big)
    opened.append(time.perf_counter() - t0)
print(f"openpyxl load_workbook: {median(opened) * 1e3:.0f} ms")
