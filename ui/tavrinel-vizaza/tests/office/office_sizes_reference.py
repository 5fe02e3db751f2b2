#!/usr/bin/python3
"""LibreOffice Calc's reading of row heights and column widths in one
soffice. Reads the workbook path on the first line, then "row N" (1-based)
or "col N" (0-based column index) a line; prints for each "<size> <visible>":
the row's Height or the column's Width in hundredths of a millimetre, and
IsVisible as 1 or 0."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line for line in f.read().split("\n") if line]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_sizes_ref")
    out = []
    try:
        url = uno.systemPathToFileUrl(os.path.abspath(lines[0]))
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for line in lines[1:]:
            kind, n = line.split()
            if kind == "row":
                line_of = sheet.Rows.getByIndex(int(n) - 1)
                size = line_of.Height
            else:
                line_of = sheet.Columns.getByIndex(int(n))
                size = line_of.Width
            out.append("%d %d" % (size, 1 if line_of.IsVisible else 0))
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
