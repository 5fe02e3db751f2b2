#!/usr/bin/python3
"""LibreOffice Calc's page count of a workbook: reads the XLSX file named
(its bytes, whatever its name), exports every sheet as PDF with the file's
own page setup, breaks and print areas, and prints the PDF's page count."""
import os
import shutil
import subprocess
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402


def main():
    work = tempfile.mkdtemp()
    book = os.path.join(work, "book.xlsx")
    shutil.copyfile(sys.argv[1], book)
    office, desktop = connect(os.path.join(work, "profile"), "vizaza_print")
    pdf = os.path.join(work, "book.pdf")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(book), "_blank", 0, (prop("Hidden", True),))
        doc.storeToURL(uno.systemPathToFileUrl(pdf), (prop("FilterName", "calc_pdf_Export"),))
        doc.close(True)
    finally:
        try:
            desktop.terminate()
        except Exception:
            pass
        office.wait(timeout=60)
    info = subprocess.run(["pdfinfo", pdf], capture_output=True, text=True, check=True).stdout
    for line in info.splitlines():
        if line.startswith("Pages:"):
            print(line.split()[1])
    shutil.rmtree(work)


main()
