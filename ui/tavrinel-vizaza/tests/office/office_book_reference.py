#!/usr/bin/python3
"""LibreOffice Calc's reading of a saved workbook, every formula
recalculated and, with a range given second, that range's saved filter
applied again by Calc itself: for the first sheet, each cell of the used area as
"cell", its A1 name and its value ("num:", "text:" or "error"), then
each row of the used area as "row", its number from 1 and 1 when visible,
0 when hidden."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402
from com.sun.star.sheet.FormulaResult import STRING  # noqa: E402
from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT  # noqa: E402


def column(c):
    name = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name


def main():
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_book")
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(sys.argv[1])), "_blank", 0,
                                       (prop("Hidden", True),))
    doc.calculateAll()
    sheet = doc.Sheets.getByIndex(0)
    if len(sys.argv) > 2:
        area = sheet.getCellRangeByName(sys.argv[2])
        area.filter(area.createFilterDescriptor(False))
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    rows, cols = cursor.RangeAddress.EndRow + 1, cursor.RangeAddress.EndColumn + 1
    for r in range(rows):
        for c in range(cols):
            cell = sheet.getCellByPosition(c, r)
            kind = cell.getType()
            if kind == EMPTY:
                continue
            if cell.getError() != 0:
                value = "error"
            elif kind == TEXT or (kind == FORMULA and cell.FormulaResultType2 == STRING):
                value = "text:" + cell.getString()
            else:
                value = "num:" + repr(cell.getValue())
            print("cell", column(c) + str(r + 1), value)
    for r in range(rows):
        print("row", r + 1, 1 if sheet.Rows.getByIndex(r).IsVisible else 0)
    doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
