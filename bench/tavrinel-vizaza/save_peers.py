#!/usr/bin/python3
"""The peer's side of bench-vizaza-save: LibreOffice Calc's storeToURL of
the bench workbook as XLSX, medians of several rounds."""
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402

big, rounds = sys.argv[1], int(sys.argv[2])
office, desktop = connect(tempfile.mkdtemp(), "vizaza_save_bench")
# A copy of its own: a lock file left beside the shared one by a killed run
# would make the hidden load fail.
own = os.path.join(tempfile.mkdtemp(), os.path.basename(big))
shutil.copyfile(big, own)
doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(own), "_blank", 0,
                                   (prop("Hidden", True),))
out = uno.systemPathToFileUrl(os.path.join(tempfile.mkdtemp(), "calc.xlsx"))
times = []
for _ in range(rounds):
    t0 = time.perf_counter()
    doc.storeToURL(out, (prop("FilterName", "Calc MS Excel 2007 XML"),))
    times.append(time.perf_counter() - t0)
times.sort()
print("LibreOffice Calc storeToURL as XLSX: %.0f ms" % (times[len(times) // 2] * 1e3))
doc.close(True)
office.terminate()
