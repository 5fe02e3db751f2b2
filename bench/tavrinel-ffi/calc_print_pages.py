#!/usr/bin/python3
"""LibreOffice Calc paginating what the print bench paginates, through the
python3-uno bridge: a sheet whose first column holds a number on each of its
1,000,000 rows, counted into pages by the document's getRendererCount after each change of
the column's width (Calc keeps a count until the sheet changes). The bridge's cost of
an empty call is measured too, so the caller can take it off.

calc_print_pages.py PROFILE ROWS ROUNDS prints lines "name value" (times are
medians of ROUNDS, in seconds)."""
import os
import statistics
import sys
import time

import openpyxl

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from office_uno import connect  # noqa: E402


def timed(rounds, work):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def hidden():
    p = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
    p.Name, p.Value = "Hidden", True
    return (p,)


def main():
    profile, rows, rounds = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    start = os.path.join(profile, "start.xlsx")
    os.makedirs(profile, exist_ok=True)
    openpyxl.Workbook().save(start)
    office, desktop = connect(profile, "tavrinel_print_bench")
    url = uno.systemPathToFileUrl(os.path.abspath(start))
    try:
        doc = desktop.loadComponentFromURL(url, "_blank", 0, hidden())
    except Exception:
        # A fresh profile makes soffice restart once after setting it up.
        office.kill()
        office.wait()
        office, desktop = connect(profile, "tavrinel_print_bench")
        doc = desktop.loadComponentFromURL(url, "_blank", 0, hidden())
    try:
        sheet = doc.Sheets.getByIndex(0)
        sheet.getCellRangeByPosition(0, 0, 0, rows - 1).setDataArray(tuple((float(r),) for r in range(rows)))
        print(f"empty-call {timed(200, lambda: doc.isModified()):.9f}")
        pages = [0]
        first = sheet.getCellByPosition(0, 0)
        width = sheet.getColumns().getByIndex(0)

        def count():
            pages[0] = doc.getRendererCount(doc, ())

        def changed():
            # Calc keeps a count until the sheet changes; each round changes
            # the column's width (and so the pages' breaks) first.
            width.Width = 2000 + 100 * len(times)
            first.setValue(len(times))
            start = time.perf_counter()
            count()
            times.append(time.perf_counter() - start)
        times = []
        for _ in range(rounds):
            changed()
        print(f"pages-time {statistics.median(times):.9f}")
        print(f"pages {pages[0]}")
        doc.close(True)
    finally:
        office.terminate()
        office.wait()


main()
