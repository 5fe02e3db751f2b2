#!/usr/bin/python3
"""LibreOffice Calc's reading of a saved workbook's rules, for the first
sheet: "invalid A1" for each cell that Calc's own marking of invalid data
circles; then, with a password given second and cells named after it,
"protected 0|1", "wrong refused|accepted" for the password reversed, "locked A1 0|1" for
each named cell, and "unprotected 0|1" for the right password."""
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


def circled(sheet):
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    rows, cols = cursor.RangeAddress.EndRow + 1, cursor.RangeAddress.EndColumn + 1
    sheet.showInvalid()
    page = sheet.DrawPage
    marked = set()
    for i in range(page.Count):
        shape = page.getByIndex(i)
        cx = shape.Position.X + shape.Size.Width / 2
        cy = shape.Position.Y + shape.Size.Height / 2
        for r in range(rows):
            for c in range(cols):
                cell = sheet.getCellByPosition(c, r)
                p, s = cell.Position, cell.Size
                if p.X <= cx < p.X + s.Width and p.Y <= cy < p.Y + s.Height:
                    marked.add((r, c))
    return sorted(marked)


def main():
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_rules")
    out = []
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(sys.argv[1])), "_blank", 0,
                                           (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        if len(sys.argv) > 2:
            password = sys.argv[2]
            out.append("protected %d" % int(sheet.isProtected()))
            try:
                sheet.unprotect(password[::-1])
                out.append("wrong %s" % ("refused" if sheet.isProtected() else "accepted"))
            except Exception:
                out.append("wrong refused")
            # Calc's API writes past a protection; its lock flags are what
            # make its window refuse an edit.
            for name in sys.argv[3:]:
                cell = sheet.getCellRangeByName(name)
                out.append("locked %s %d" % (name, int(cell.CellProtection.IsLocked)))
            try:
                sheet.unprotect(password)
            except Exception:
                pass
            out.append("unprotected %d" % int(not sheet.isProtected()))
        else:
            for r, c in circled(sheet):
                out.append("invalid %s%d" % (column(c), r + 1))
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
