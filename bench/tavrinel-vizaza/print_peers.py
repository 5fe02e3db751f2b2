#!/usr/bin/python3
"""The peer's side of bench-vizaza-print: LibreOffice Calc's
getRendererCount of the bench workbook's sheet right after a hidden load
(cold) and again on the same document (warm). Medians of several rounds."""
import os
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402

big, rounds = sys.argv[1], int(sys.argv[2])


def median(times):
    times.sort()
    return times[len(times) // 2]


office, desktop = connect(tempfile.mkdtemp(), "vizaza_print_bench")
cold, warm, count = [], [], 0
for _ in range(rounds):
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(big)), "_blank", 0,
                                       (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    t0 = time.perf_counter()
    count = doc.getRendererCount(sheet, ())
    cold.append(time.perf_counter() - t0)
    for _ in range(5):
        t0 = time.perf_counter()
        doc.getRendererCount(sheet, ())
        warm.append(time.perf_counter() - t0)
    doc.close(True)
office.terminate()
print(f"LibreOffice getRendererCount: {median(cold) * 1e3:.0f} ms after the load ({count} pages), "
      f"{median(warm) * 1e3:.1f} ms again")
