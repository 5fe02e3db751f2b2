#!/usr/bin/python3
"""LibreOffice Calc's import of a CSV text (";" between cells, double
quotes, UTF-8, every column as text): reads the text from the file named
first, prints each imported row as its cells' UTF-8 bytes in hexadecimal,
"," between cells, trailing empty cells left out. `main(9)` reads tabs
between cells instead (office_tsv_reference.py)."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import uno  # noqa: E402


def main(separator=59):
    source = sys.argv[1]
    path = source + ".csv"
    with open(source, "rb") as f, open(path, "wb") as out:
        out.write(f.read())
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_csv")
    columns = "/".join(f"{c}/2" for c in range(1, 9))
    options = f"{separator},34,76,1,{columns},1033,true,false"
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                       (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
                                        prop("FilterOptions", options)))
    sheet = doc.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    rows, cols = cursor.RangeAddress.EndRow + 1, cursor.RangeAddress.EndColumn + 1
    data = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1).getDataArray()
    for row in data:
        # Calc keeps a tab inside a cell of several lines as U+0001 in the
        # cell's text; it is the tab that was imported.
        cells = [(str(v) if not isinstance(v, float) else repr(v)).replace("\x01", "\t") for v in row]
        while cells and cells[-1] == "":
            cells.pop()
        print(",".join(c.encode("utf-8").hex() for c in cells))
    doc.close(True)
    office.terminate()
    os.remove(path)


if __name__ == "__main__":
    main()
