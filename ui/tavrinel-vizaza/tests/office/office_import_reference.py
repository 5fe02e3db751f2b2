#!/usr/bin/python3
"""LibreOffice Calc's own CSV import beside the workbook our import saved.
Input, one record a line: the text file, the saved XLSX, the separator's
code, LibreOffice's character set number, tab-separated. Output, two lines a
record: Calc's cells, then openpyxl's of the XLSX; rows joined by "|", cells
by ",", each "n:" and the number or "s:" and the text's UTF-8 in hex. A date
is compared as its text (dd.mm.yyyy): Calc is asked not to read dates."""
import datetime
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import openpyxl  # noqa: E402
import uno  # noqa: E402

RU = 1049


def cell(v):
    if v is None or v == "":
        return ""
    if isinstance(v, bool):
        return "n:" + repr(float(v))
    if isinstance(v, (int, float)):
        return "n:" + repr(float(v))
    if isinstance(v, datetime.datetime):
        v = v.strftime("%d.%m.%Y")
    return "s:" + str(v).encode("utf-8").hex()


def line(rows):
    out = []
    for row in rows:
        cells = [cell(v) for v in row]
        while cells and cells[-1] == "":
            cells.pop()
        out.append(",".join(cells))
    while out and out[-1] == "":
        out.pop()
    return "|".join(out)


def calc_rows(desktop, path, separator, charset):
    options = f"{separator},34,{charset},1,,{RU},false,false"
    doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0,
                                       (prop("Hidden", True), prop("FilterName", "Text - txt - csv (StarCalc)"),
                                        prop("FilterOptions", options)))
    sheet = doc.Sheets.getByIndex(0)
    cursor = sheet.createCursor()
    cursor.gotoEndOfUsedArea(False)
    rows, cols = cursor.RangeAddress.EndRow + 1, cursor.RangeAddress.EndColumn + 1
    data = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1).getDataArray()
    doc.close(True)
    return data


def main():
    records = [l.rstrip("\n").split("\t") for l in open(sys.argv[1], encoding="utf-8") if l.strip()]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_import")
    try:
        for text, xlsx, separator, charset in records:
            print(line(calc_rows(desktop, text, separator, charset)))
            sheet = openpyxl.load_workbook(xlsx).active
            print(line(sheet.iter_rows(values_only=True)))
    finally:
        office.terminate()


if __name__ == "__main__":
    main()
