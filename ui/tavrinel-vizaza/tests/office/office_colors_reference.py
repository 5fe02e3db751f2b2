#!/usr/bin/python3
"""LibreOffice Calc's reading of cell colours in one soffice. Reads the
workbook path on the first line, then one cell a line ("A1"); prints for
each "CharColor CellBackColor" as six hexadecimal digits, "-" for automatic
or none."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402


def shown(value):
    return "-" if value < 0 else "%06X" % (value & 0xFFFFFF)


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line for line in f.read().split("\n") if line]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_colors_ref")
    out = []
    try:
        url = uno.systemPathToFileUrl(os.path.abspath(lines[0]))
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for name in lines[1:]:
            cell = sheet.getCellRangeByName(name)
            back = -1 if cell.IsCellBackgroundTransparent else cell.CellBackColor
            out.append("%s %s" % (shown(cell.CharColor), shown(back)))
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
