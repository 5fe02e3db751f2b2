#!/usr/bin/python3
"""LibreOffice Calc's reading of a saved workbook, recalculated. Given a
second path, Calc stores the first sheet there as CSV (";" between cells,
double quotes, UTF-8, cells as shown) and prints nothing else. Otherwise it
prints, for every sheet, "sheet", its name and 1 when visible, then each
non-empty cell of its used area as "cell", its row and column from 0 and
its value ("num:", "text:" or "error")."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402
from com.sun.star.sheet.FormulaResult import STRING  # noqa: E402
from com.sun.star.table.CellContentType import EMPTY, FORMULA, TEXT  # noqa: E402


def main():
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_sheets")
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(sys.argv[1])), "_blank", 0,
                                       (prop("Hidden", True),))
    doc.calculateAll()
    if len(sys.argv) > 2:
        # Separator 59 (;), quote 34 ("), UTF-8 (76), from line 1, no
        # column formats, default language, quoted text, no detection,
        # cells as shown.
        doc.storeToURL(uno.systemPathToFileUrl(os.path.abspath(sys.argv[2])),
                       (prop("FilterName", "Text - txt - csv (StarCalc)"),
                        prop("FilterOptions", "59,34,76,1,,0,true,false,true")))
    else:
        for i in range(doc.Sheets.getCount()):
            sheet = doc.Sheets.getByIndex(i)
            print("sheet", sheet.getName(), 1 if sheet.IsVisible else 0)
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
                    print("cell", r, c, value)
    doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
