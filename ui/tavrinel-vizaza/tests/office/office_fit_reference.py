#!/usr/bin/python3
"""LibreOffice Calc's picture of General numbers in narrow columns: reads
"width value" lines (the column width in 1/100 mm, the number as text) from
the file named, puts each number alone in a column of that width in a new
sheet, exports the sheet as PDF and prints what each cell shows there, one
line a cell in the order read."""
import os
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        cases = [line.split() for line in f if line.strip()]
    work = tempfile.mkdtemp()
    office, desktop = connect(os.path.join(work, "profile"), "vizaza_fit")
    try:
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        # No page header or footer: every line of the text is a cell.
        style = doc.StyleFamilies.getByName("PageStyles").getByName(sheet.PageStyle)
        style.HeaderIsOn = False
        style.FooterIsOn = False
        # One case a row, in a column of its own: a line of the PDF's text is
        # then one cell, whatever the width.
        for row, (width, value) in enumerate(cases):
            column = sheet.Columns.getByIndex(row)
            column.Width = int(width)
            sheet.getCellByPosition(row, row).setValue(float(value))
        pdf = os.path.join(work, "fit.pdf")
        doc.storeToURL(uno.systemPathToFileUrl(pdf), (prop("FilterName", "calc_pdf_Export"),))
        doc.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=60)
    text = subprocess.run(["pdftotext", "-layout", pdf, "-"], capture_output=True, text=True, check=True).stdout
    for line in text.splitlines():
        if line.strip():
            print(line.strip())


main()
