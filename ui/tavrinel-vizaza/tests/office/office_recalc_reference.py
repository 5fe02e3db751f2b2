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
            for r in range(cursor.RangeAddress.EndRow + 1):
                for c in range(cursor.RangeAddress.EndColumn + 1):
                    cell = sheet.getCellByPosition(c, r)
                    kind = cell.Type.value
                    if kind == "EMPTY" or cell.getError() != 0:
                        continue
                    number = kind == "VALUE" or (kind == "FORMULA" and cell.FormulaResultType2 == 1)
                    value = "%.12g" % cell.getValue() if number else cell.getString().encode("utf-8").hex()
                    print(f"{index}\t{s}\t{r}\t{c}\t{'n' if number else 't'}\t{value}")
        doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
