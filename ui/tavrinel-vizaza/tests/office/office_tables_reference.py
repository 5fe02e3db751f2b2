#!/usr/bin/python3
"""LibreOffice Calc's reading of saved tables, in one soffice: reads the file
named first, one workbook path a line, and prints for each workbook (its
index in the list) every database range that has a sheet area as
"index<TAB>range<TAB>name<TAB>sheet<TAB>A1:B2<TAB>header 0|1<TAB>totals 0|1"
and, after a recalculation, each cell of a range's totals row as
"index<TAB>total<TAB>name<TAB>A1<TAB>n NUMBER|t TEXT|-", numbers with 12
significant digits."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402


def col_name(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s


def cell_name(row, col):
    return "%s%d" % (col_name(col), row + 1)


def shown(cell):
    kind = cell.Type.value
    if kind == "EMPTY" or cell.getError() != 0:
        return "-"
    if kind == "VALUE" or (kind == "FORMULA" and cell.FormulaResultType2 == 1):
        return "n %.12g" % cell.getValue()
    return "t " + cell.getString()


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        paths = [line.rstrip("\n") for line in f if line.strip()]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_tables")
    out = []
    try:
        for index, path in enumerate(paths):
            doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
            doc.calculateAll()
            ranges = doc.DatabaseRanges
            for name in ranges.ElementNames:
                db = ranges.getByName(name)
                area = db.DataArea
                # The sheet-local range an import makes for an autofilter has no name of ours.
                if name.startswith("__Anonymous_Sheet_DB__"):
                    continue
                totals = bool(db.TotalsRow)
                ref = cell_name(area.StartRow, area.StartColumn) + ":" + cell_name(area.EndRow, area.EndColumn)
                out.append("%d\trange\t%s\t%d\t%s\t%d\t%d" % (index, name, area.Sheet, ref, int(db.ContainsHeader),
                                                              int(totals)))
                if not totals:
                    continue
                sheet = doc.Sheets.getByIndex(area.Sheet)
                for c in range(area.StartColumn, area.EndColumn + 1):
                    cell = sheet.getCellByPosition(c, area.EndRow)
                    out.append("%d\ttotal\t%s\t%s\t%s" % (index, name, cell_name(area.EndRow, c), shown(cell)))
            doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
