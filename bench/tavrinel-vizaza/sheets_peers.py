#!/usr/bin/python3
"""The peer's side of bench-vizaza-sheets: LibreOffice Calc storing the
loaded first sheet as CSV (";" separators, UTF-8, cells as shown), and
copying a sheet by name; the medians of several rounds."""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402


def load(desktop, path):
    return desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))


def main():
    small, big, rounds = sys.argv[1], sys.argv[2], int(sys.argv[3])
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_sheets_bench")
    doc = load(desktop, small)
    target = uno.systemPathToFileUrl(small + ".calc.csv")
    options = (prop("FilterName", "Text - txt - csv (StarCalc)"), prop("FilterOptions", "59,34,76,1,,0,true,false,true"))
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        doc.storeToURL(target, options)
        times.append(time.perf_counter() - start)
    print("Calc store of the loaded sheet to CSV: %.1f ms" % (statistics.median(times) * 1e3))
    doc.close(True)
    doc = load(desktop, big)
    sheets = doc.Sheets
    name = sheets.getByIndex(0).getName()
    times = []
    for i in range(max(1, rounds // 2)):
        start = time.perf_counter()
        sheets.copyByName(name, "copy%d" % i, 1)
        times.append(time.perf_counter() - start)
        sheets.removeByName("copy%d" % i)
    print("Calc copyByName of the 100,000-row sheet: %.1f ms" % (statistics.median(times) * 1e3))
    doc.close(True)
    office.terminate()
    os.remove(small + ".calc.csv")


if __name__ == "__main__":
    main()
