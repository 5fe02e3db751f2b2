#!/usr/bin/python3
"""LibreOffice Calc's values of the pieces the evaluation dialog computed, in
one soffice. The input's first line is a saved workbook; each further line
"row<TAB>column" names a cell of its first sheet holding one piece as a
formula. Prints per cell, in order: "N" and the number "%.17g", "S" and the
text, or "E" and the error code Calc gives."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402
from office_uno import connect_context, prop  # noqa: E402
from com.sun.star.table.CellContentType import FORMULA  # noqa: E402

# FormulaResultType2 kinds (com.sun.star.sheet.FormulaResult2).
TEXT, ERROR = 2, 4


def main():
    with open(sys.argv[1], encoding="utf-8") as f:
        lines = [line for line in f.read().split("\n") if line]
    office, ctx = connect_context(tempfile.mkdtemp(), "vizaza_audit_ref")
    out = []
    try:
        desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
        url = uno.systemPathToFileUrl(os.path.abspath(lines[0]))
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
        doc.calculateAll()
        sheet = doc.Sheets.getByIndex(0)
        for line in lines[1:]:
            row, col = (int(x) for x in line.split("\t"))
            cell = sheet.getCellByPosition(col, row)
            kind = cell.FormulaResultType2 if cell.getType() == FORMULA else None
            if kind == ERROR:
                out.append("E\t%d" % cell.getError())
            elif kind == TEXT:
                out.append("S\t" + cell.getString())
            else:
                out.append("N\t%.17g" % cell.getValue())
        doc.close(True)
    finally:
        office.terminate()
    print("\n".join(out))


if __name__ == "__main__":
    main()
