#!/usr/bin/python3
"""LibreOffice Calc's replace-all on the first sheet of a saved workbook.
usage: office_replace_reference.py BOOK FIND REPLACEMENT CASE...
Each CASE is two digits, match case and entire cells (1 on). For each case,
on a fresh load of the book, it prints "count", the case and the number
replaceAll gives, then "cell", the case, row and column from 0 and the text
of every non-empty cell of the used area."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402
from com.sun.star.table.CellContentType import EMPTY  # noqa: E402


def main():
    book, find, replacement, cases = sys.argv[1], sys.argv[2], sys.argv[3], sys.argv[4:]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_replace")
    url = uno.systemPathToFileUrl(os.path.abspath(book))
    for case in cases:
        doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        d = sheet.createReplaceDescriptor()
        d.SearchString = find
        d.ReplaceString = replacement
        d.SearchCaseSensitive = case[0] == "1"
        # Calc's "entire cells".
        d.SearchWords = case[1] == "1"
        print("count", case, sheet.replaceAll(d))
        cursor = sheet.createCursor()
        cursor.gotoEndOfUsedArea(False)
        for r in range(cursor.RangeAddress.EndRow + 1):
            for c in range(cursor.RangeAddress.EndColumn + 1):
                cell = sheet.getCellByPosition(c, r)
                if cell.getType() != EMPTY:
                    print("cell", case, r, c, cell.getString())
        doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
