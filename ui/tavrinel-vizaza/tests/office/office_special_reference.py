#!/usr/bin/python3
"""LibreOffice Calc's cell queries, in one soffice. Reads the workbook path on the first line, then lines
"query<TAB>first row<TAB>first col<TAB>last row<TAB>last col" (0-based) over the first sheet: "content",
"formula", "empty" and "visible" query that range; "precedents" and "dependents" ask its top-left cell for
its direct ones. Prints one line per query: the cells found as "row,col" sorted and space-separated."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402

from com.sun.star.sheet.CellFlags import VALUE, DATETIME, STRING, FORMULA  # noqa: E402
from com.sun.star.sheet.FormulaResult import VALUE as R_VALUE, STRING as R_STRING, ERROR as R_ERROR  # noqa: E402


def cells_of(ranges):
    found = set()
    for a in ranges.getRangeAddresses():
        for r in range(a.StartRow, a.EndRow + 1):
            for c in range(a.StartColumn, a.EndColumn + 1):
                found.add((r, c))
    return found


def logical_constants(sheet, found):
    """Calc reads a logical constant of a saved workbook as the formula
    =TRUE() or =FALSE(); those cells are constants here."""
    return {(r, c) for r, c in found if sheet.getCellByPosition(c, r).getFormula() in ("=TRUE()", "=FALSE()")}


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line for line in f.read().split("\n") if line]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_special_ref")
    out = []
    try:
        url = uno.systemPathToFileUrl(os.path.abspath(lines[0]))
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for line in lines[1:]:
            query, r0, c0, r1, c1 = line.split("\t")
            r0, c0, r1, c1 = int(r0), int(c0), int(r1), int(c1)
            block = sheet.getCellRangeByPosition(c0, r0, c1, r1)
            if query == "content":
                found = cells_of(block.queryContentCells(VALUE | DATETIME | STRING))
                formulas = cells_of(block.queryContentCells(FORMULA))
                # A formula's cell is no constant even when its flags say value.
                found = (found - formulas) | logical_constants(sheet, formulas)
            elif query == "formula":
                found = cells_of(block.queryFormulaCells(R_VALUE | R_STRING | R_ERROR))
                found -= logical_constants(sheet, found)
            elif query == "empty":
                found = cells_of(block.queryEmptyCells())
            elif query == "visible":
                found = cells_of(block.queryVisibleCells())
            else:
                cell = sheet.getCellRangeByPosition(c0, r0, c0, r0)
                found = cells_of(cell.queryPrecedents(False) if query == "precedents" else cell.queryDependents(False))
                # Calc's answer holds the asked cell too.
                found.discard((r0, c0))
            out.append(" ".join("%d,%d" % rc for rc in sorted(found)))
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
