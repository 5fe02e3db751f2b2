"""Prints the notes of an xlsx file as LibreOffice reads them: the file is
converted by soffice headless and its output read with openpyxl."""
import os
import shutil
import subprocess
import sys
import tempfile

import openpyxl


def main():
    if not shutil.which("soffice"):
        print("no soffice")
        return
    book = sys.argv[1]
    with tempfile.TemporaryDirectory() as folder:
        subprocess.run(["soffice", "-env:UserInstallation=file://" + folder + "/calc-profile", "--headless",
                        "--convert-to", "xlsx", "--outdir", folder + "/calc", book],
                       capture_output=True, timeout=180)
        out = folder + "/calc/" + os.path.basename(book)
        if not os.path.exists(out):
            print("not converted")
            return
        ws = openpyxl.load_workbook(out).worksheets[0]
        for row in ws.iter_rows():
            for c in row:
                if c.comment is not None:
                    print("note", c.coordinate, c.comment.text.strip())


main()
