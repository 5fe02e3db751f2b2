#!/usr/bin/python3
"""LibreOffice Calc doing the same block operations on the same workbook,
read back beside ours through openpyxl. Reads lines
"OP TAB fixture.xlsx TAB ours.xlsx TAB source TAB target" where OP is
"move" (moveRange: the cells with their merges, notes, links and
validations), "copy" (copyRange; compared cell by cell) or "fill" (the
target's fill from its first cells: fillAuto, or fillSeries with the
date unit given after a colon, "fill:day:1"). Prints one line per
difference, then "compared N"."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel", "testing"))
from office_uno import connect, prop  # noqa: E402

import openpyxl  # noqa: E402
import uno  # noqa: E402
from com.sun.star.sheet.FillDirection import TO_BOTTOM, TO_RIGHT  # noqa: E402
from com.sun.star.sheet.FillMode import DATE, LINEAR  # noqa: E402
from com.sun.star.sheet.FillDateMode import FILL_DATE_DAY, FILL_DATE_WEEKDAY, FILL_DATE_MONTH, FILL_DATE_YEAR  # noqa
from com.sun.star.table import CellAddress  # noqa: E402

UNITS = {"day": FILL_DATE_DAY, "weekday": FILL_DATE_WEEKDAY, "month": FILL_DATE_MONTH, "year": FILL_DATE_YEAR}


def value(v):
    if isinstance(v, float) and v == int(v):
        return int(v)
    if hasattr(v, "toordinal"):  # a date openpyxl made of a date-formatted number
        return v.isoformat()
    return v


def view(path, side_model):
    wb = openpyxl.load_workbook(path)
    ws = wb.worksheets[0]
    out = {}
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                out["cell " + c.coordinate] = value(c.value)
            if side_model and c.comment is not None:
                out["note " + c.coordinate] = c.comment.text.strip()
            if side_model and c.hyperlink is not None:
                out["link " + c.coordinate] = c.hyperlink.target or c.hyperlink.location
    if side_model:
        out["merges"] = sorted(str(m) for m in ws.merged_cells.ranges)
        out["validations"] = sorted((str(v.sqref), v.type, v.formula1) for v in ws.data_validations.dataValidation)
    return out


def main():
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_blocks")
    out_dir = tempfile.mkdtemp()
    n = 0
    with open(sys.argv[1], encoding="utf-8") as f:
        jobs = [line.rstrip("\n").split("\t") for line in f if line.strip()]
    for i, (op, fixture, ours, source, target) in enumerate(jobs):
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(os.path.abspath(fixture)), "_blank", 0,
                                           (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        src = sheet.getCellRangeByName(source).RangeAddress
        kind = op.split(":")
        if kind[0] in ("move", "copy"):
            to = sheet.getCellRangeByName(target).RangeAddress
            where = CellAddress(0, to.StartColumn, to.StartRow)
            (sheet.moveRange if kind[0] == "move" else sheet.copyRange)(where, src)
        else:
            area = sheet.getCellRangeByName(target)
            down = area.RangeAddress.StartColumn == src.StartColumn and area.RangeAddress.EndColumn == src.EndColumn
            direction = TO_BOTTOM if down else TO_RIGHT
            count = (src.EndRow - src.StartRow + 1) if down else (src.EndColumn - src.StartColumn + 1)
            if len(kind) == 1:
                area.fillAuto(direction, count)
            else:
                step = float(kind[2])
                area.fillSeries(direction, DATE if kind[1] in UNITS else LINEAR, UNITS.get(kind[1], FILL_DATE_DAY),
                                step, 1.7e307 if step > 0 else -1.7e307)
        lo = os.path.join(out_dir, "lo%d.xlsx" % i)
        doc.storeToURL(uno.systemPathToFileUrl(lo), (prop("FilterName", "Calc MS Excel 2007 XML"),))
        doc.close(True)
        side = kind[0] == "move"
        a, b = view(ours, side), view(lo, side)
        for key in sorted(set(a) | set(b)):
            if a.get(key) != b.get(key):
                print("%s %s %s: ours %r, office %r" % (op, source, key, a.get(key), b.get(key)))
        n += 1
    office.terminate()
    print("compared %d" % n)


if __name__ == "__main__":
    main()
