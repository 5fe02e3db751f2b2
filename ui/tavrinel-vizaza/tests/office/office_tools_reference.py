#!/usr/bin/python3
"""Sets workbooks the window changed beside LibreOffice Calc's own operation
on the workbook it started from, in one soffice. Reads the file named first,
one job a line, all fields separated by tabs:
  shift  index  before.xlsx  ours.xlsx  A1-range  mode
     mode down, right, rows, columns (insertCells) or up, left (removeRange);
  sort   index  before.xlsx  ours.xlsx  A1-range  header  col:a|d,...
  subtotals  index  before.xlsx  ours.xlsx  A1-range  key col  total cols (comma)  function
  consolidate  index  before.xlsx  ours.xlsx  sources (;)  dest A1  function  top  left
  dedup  index  before.xlsx  ours.xlsx  A1-range
     Calc's standard filter skipping duplicates, copied to column I, beside
     the window's rows left in place;
Columns are 0-based inside the range; functions are sum, count, average,
max, min, product, countnums. Both workbooks are opened in Calc, which
recalculates them, and the values of their first sheet (a consolidation:
the destination block) are compared; prints "ok<TAB>index" or
"bad<TAB>index<TAB>what differs"."""
import os
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "kernel", "testing"))

import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402
from com.sun.star.sheet.CellInsertMode import DOWN, RIGHT, ROWS, COLUMNS  # noqa: E402
from com.sun.star.sheet.CellDeleteMode import UP, LEFT  # noqa: E402
from com.sun.star.table import TableSortField  # noqa: E402
from com.sun.star.sheet import SubTotalColumn  # noqa: E402
from com.sun.star.sheet.GeneralFunction import SUM, COUNT, AVERAGE, MAX, MIN, PRODUCT, COUNTNUMS  # noqa: E402
from com.sun.star.table import CellAddress  # noqa: E402

FUNCTIONS = {"sum": SUM, "count": COUNT, "average": AVERAGE, "max": MAX, "min": MIN, "product": PRODUCT,
             "countnums": COUNTNUMS}
INSERT = {"down": DOWN, "right": RIGHT, "rows": ROWS, "columns": COLUMNS}
DELETE = {"up": UP, "left": LEFT}
CELL_TEXT = 4  # com.sun.star.sheet.CellFlags.STRING


def load(desktop, path):
    url = uno.systemPathToFileUrl(os.path.abspath(path))
    doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
    doc.calculateAll()
    return doc


def cells_of(ranges):
    return {(r, c) for a in ranges.getRangeAddresses() for r in range(a.StartRow, a.EndRow + 1)
            for c in range(a.StartColumn, a.EndColumn + 1)}


def values(sheet, rows, cols, top=0, left=0):
    """Texts as they are, numbers and formulas' values with 9 digits: a few
    calls for the block rather than several a cell."""
    area = sheet.getCellRangeByPosition(left, top, left + cols - 1, top + rows - 1)
    data = area.getDataArray()
    empty = cells_of(area.queryEmptyCells())
    texts = cells_of(area.queryContentCells(CELL_TEXT))
    out = []
    for r in range(rows):
        line = []
        for c in range(cols):
            at, value = (top + r, left + c), data[r][c]
            if at in empty:
                line.append("")
            elif at in texts:
                line.append(value)
            else:
                # A formula's text or error result still shows as its number.
                number = value if isinstance(value, float) else sheet.getCellByPosition(left + c, top + r).Value
                line.append("%.9g" % number)
        out.append(line)
    return out


def differs(a, b):
    for r, (x, y) in enumerate(zip(a, b)):
        for c, (p, q) in enumerate(zip(x, y)):
            if p != q:
                return "row %d col %d: ours %r, Calc %r" % (r + 1, c + 1, p, q)
    return None


def run(desktop, job):
    kind, index, before, ours = job[:4]
    theirs = load(desktop, before)
    mine = load(desktop, ours)
    try:
        sheet = theirs.Sheets.getByIndex(0)
        if kind == "shift":
            addr = sheet.getCellRangeByName(job[4]).RangeAddress
            if job[5] in INSERT:
                sheet.insertCells(addr, INSERT[job[5]])
            else:
                sheet.removeRange(addr, DELETE[job[5]])
        elif kind == "sort":
            rng = sheet.getCellRangeByName(job[4])
            fields = []
            for level in job[6].split(","):
                col, order = level.split(":")
                f = TableSortField()
                f.Field = int(col)
                f.IsAscending = order == "a"
                f.IsCaseSensitive = False
                fields.append(f)
            rng.sort((prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField", tuple(fields))),
                      prop("ContainsHeader", job[5] == "1")))
        elif kind == "subtotals":
            rng = sheet.getCellRangeByName(job[4])
            desc = rng.createSubTotalDescriptor(True)
            # Runs of equal keys as they stand, as the window groups them.
            desc.EnableSort = False
            cols = []
            for c in job[6].split(","):
                col = SubTotalColumn()
                col.Column = int(c)
                col.Function = FUNCTIONS[job[7]]
                cols.append(col)
            desc.addNew(tuple(cols), int(job[5]))
            rng.applySubTotals(desc, True)
        elif kind == "consolidate":
            desc = theirs.createConsolidationDescriptor(True)
            desc.setFunction(FUNCTIONS[job[6]])
            desc.setSources(tuple(theirs.Sheets.getByName(s.split("!")[0]).getCellRangeByName(s.split("!")[1])
                                  .RangeAddress for s in job[4].split(";")))
            dest = sheet.getCellRangeByName(job[5]).CellAddress if hasattr(sheet.getCellRangeByName(job[5]),
                                                                          "CellAddress") else None
            if dest is None:
                a = sheet.getCellRangeByName(job[5]).RangeAddress
                dest = CellAddress()
                dest.Sheet, dest.Column, dest.Row = a.Sheet, a.StartColumn, a.StartRow
            desc.setStartOutputPosition(dest)
            desc.setUseColumnHeaders(job[7] == "1")
            desc.setUseRowHeaders(job[8] == "1")
            theirs.consolidate(desc)
        elif kind == "dedup":
            rng = sheet.getCellRangeByName(job[4])
            desc = rng.createFilterDescriptor(True)
            desc.SkipDuplicates = True
            desc.IsCaseSensitive = False
            desc.ContainsHeader = True
            desc.CopyOutputData = True
            out = CellAddress()
            out.Sheet, out.Column, out.Row = 0, 8, 0
            desc.OutputPosition = out
            rng.filter(desc)
        theirs.calculateAll()
        a = values(mine.Sheets.getByIndex(0), 40, 12)
        b = values(theirs.Sheets.getByIndex(0), 40, 12)
        if kind == "dedup":
            area = sheet.getCellRangeByName(job[4])
            height, width = area.Rows.Count, area.Columns.Count
            a = values(mine.Sheets.getByIndex(0), height, width)
            b = values(theirs.Sheets.getByIndex(0), height, width, left=8)
        if kind == "subtotals":
            # Calc names its rows in its own language: the numbers and the
            # places of the rows are what must agree.
            a = [[v if v[:1].isdigit() or v[:1] == "-" or not v else "label" for v in line] for line in a]
            b = [[v if v[:1].isdigit() or v[:1] == "-" or not v else "label" for v in line] for line in b]
        what = differs(a, b)
        return ("bad\t%s\t%s" % (index, what)) if what else ("ok\t%s" % index)
    finally:
        theirs.close(True)
        mine.close(True)


def main(path):
    jobs = [line.rstrip("\n").split("\t") for line in open(path, encoding="utf-8") if line.strip()]
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_tools")
    try:
        for job in jobs:
            try:
                print(run(desktop, job), flush=True)
            except Exception as e:  # a failing job is told, the rest still run
                print("bad\t%s\t%s" % (job[1], e), flush=True)
    finally:
        office.terminate()


main(sys.argv[1])
