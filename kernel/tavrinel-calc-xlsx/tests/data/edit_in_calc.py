#!/usr/bin/python3
"""Row and column edits made by LibreOffice Calc through UNO, saved as XLSX.

edit_in_calc.py BOOK.xlsx OUTDIR PROFILE starts one headless soffice with the
throw-away PROFILE folder, and for each edit of EDITS opens BOOK, makes the
edit on its first sheet and saves OUTDIR/<edit>.xlsx; "none" is the book
saved unedited, the baseline the others compare with. With --time it
instead inserts one row at the top of BOOK and prints the seconds the call
took, the load and save left out.
"""
import os
import sys
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "testing"))
import uno  # noqa: E402
from office_uno import prop, connect as start_office  # noqa: E402

# name: (rows, index, count); count < 0 deletes.
EDITS = {
    "none": None,
    "rows-insert": (True, 3, 2),
    "rows-delete": (True, 3, -2),
    "rows-delete-merge-top": (True, 1, -1),
    "rows-insert-top": (True, 0, 1),
    "rows-delete-merge-tail": (True, 12, -2),
    "cols-insert": (False, 1, 2),
    "cols-delete": (False, 1, -1),
    "cols-delete-span": (False, 4, -2),
}


def connect(profile):
    return start_office(profile, "tavrinel_calc_edit")


def edit(sheet, rows, at, count):
    band = sheet.Rows if rows else sheet.Columns
    if count > 0:
        band.insertByIndex(at, count)
    else:
        band.removeByIndex(at, -count)


def main():
    timing = "--time" in sys.argv
    book, out, profile = [a for a in sys.argv[1:] if a != "--time"]
    office, desktop = connect(profile)
    try:
        url = uno.systemPathToFileUrl(os.path.abspath(book))
        if timing:
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
            sheet = doc.Sheets.getByIndex(0)
            start = time.perf_counter()
            edit(sheet, True, 0, 1)
            print(f"{time.perf_counter() - start:.6f}")
            doc.close(True)
            return
        os.makedirs(out, exist_ok=True)
        for name, change in EDITS.items():
            doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
            if change:
                edit(doc.Sheets.getByIndex(0), *change)
            target = uno.systemPathToFileUrl(os.path.abspath(os.path.join(out, name + ".xlsx")))
            doc.storeToURL(target, (prop("FilterName", "Calc MS Excel 2007 XML"),))
            doc.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=60)


main()
