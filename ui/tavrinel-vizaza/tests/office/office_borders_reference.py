#!/usr/bin/python3
"""LibreOffice Calc's reading of cell borders in one soffice. Reads the
workbook path on the first line, then one cell a line ("B2"); prints for
each its left, right, top and bottom edge as "style/width/colour" (the
BorderLineStyle number, the line's width in hundredths of a millimetre, six
hexadecimal digits), "-" for no line."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402


def edge(line):
    if line is None or (line.OuterLineWidth == 0 and line.InnerLineWidth == 0):
        return "-"
    return "%d/%d/%06X" % (line.LineStyle, line.LineWidth, line.Color & 0xFFFFFF)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line for line in f.read().split("\n") if line]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_borders_ref")
    out = []
    try:
        url = uno.systemPathToFileUrl(os.path.abspath(lines[0]))
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for name in lines[1:]:
            cell = sheet.getCellRangeByName(name)
            out.append(" ".join(edge(getattr(cell, side))
                                for side in ("LeftBorder", "RightBorder", "TopBorder", "BottomBorder")))
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
