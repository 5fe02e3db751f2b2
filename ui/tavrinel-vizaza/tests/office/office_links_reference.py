#!/usr/bin/python3
"""LibreOffice Calc's reading of a saved workbook's links and notes on the
first sheet: "link A1 URL" for each URL field of a cell's text (rows and
columns as many as given), then "note C1 AUTHOR TEXT" for each annotation,
in the sheet's order, with "-" for an author Calc does not report."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402


def column(c):
    name = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name


def main():
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_links")
    out = []
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(sys.argv[1])), "_blank", 0,
                                           (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for r in range(int(sys.argv[2])):
            for c in range(int(sys.argv[3])):
                cell = sheet.getCellByPosition(c, r)
                paragraphs = cell.Text.createEnumeration()
                while paragraphs.hasMoreElements():
                    portions = paragraphs.nextElement().createEnumeration()
                    while portions.hasMoreElements():
                        portion = portions.nextElement()
                        if portion.TextPortionType == "TextField" and hasattr(portion.TextField, "URL"):
                            out.append("link %s%d %s" % (column(c), r + 1, portion.TextField.URL))
        notes = sheet.Annotations
        for i in range(notes.Count):
            note = notes.getByIndex(i)
            at = note.Position
            out.append("note %s%d %s %s" % (column(at.Column), at.Row + 1, note.Author or "-", note.String))
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
