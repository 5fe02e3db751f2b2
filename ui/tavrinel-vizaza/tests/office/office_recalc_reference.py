#!/usr/bin/python3
"""LibreOffice Calc's recalculated values of saved workbooks: reads the file
named first, one workbook path a line, and prints for each workbook every
non-empty cell of every sheet whose value is not an error as
"index<TAB>sheet<TAB>row<TAB>column<TAB>n|t<TAB>value", numbers with 12
significant digits, texts as their UTF-8 bytes in hexadecimal."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402

FORMULA_ERROR = 4  # com.sun.star.sheet.FormulaResult.ERROR


def cells_of(ranges):
    return {(r, c) for a in ranges.getRangeAddresses() for r in range(a.StartRow, a.EndRow + 1)
            for c in range(a.StartColumn, a.EndColumn + 1)}


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        paths = [line.rstrip("\n") for line in f if line.strip()]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_recalc")
    for index, path in enumerate(paths):
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
        doc.calculateAll()
        for s in range(doc.Sheets.Count):
            sheet = doc.Sheets.getByIndex(s)
            cursor = sheet.createCursor()
            cursor.gotoEndOfUsedArea(False)
            end = cursor.RangeAddress
            # A few calls a sheet rather than several a cell: the bridge's
            # round trips were most of the run.
            area = sheet.getCellRangeByPosition(0, 0, end.EndColumn, end.EndRow)
            skipped = cells_of(area.queryEmptyCells()) | cells_of(area.queryFormulaCells(FORMULA_ERROR))
            data = area.getDataArray()
            for r in range(end.EndRow + 1):
                for c in range(end.EndColumn + 1):
                    if (r, c) in skipped:
                        continue
                    value = data[r][c]
                    number = isinstance(value, float)
                    shown = "%.12g" % value if number else value.encode("utf-8").hex()
                    print(f"{index}\t{s}\t{r}\t{c}\t{'n' if number else 't'}\t{shown}")
        doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
