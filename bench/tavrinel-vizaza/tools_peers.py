#!/usr/bin/python3
"""The peers' side of bench-vizaza-tools: the same cells sorted by three
levels with LibreOffice Calc's sort, deduplicated by its standard filter
skipping duplicates (copied aside) and totalled by applySubTotals; python3's
dict.fromkeys over the lower-cased texts beside the deduplication; medians
of several rounds."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from peer_timing import median_of  # noqa: E402
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402
from com.sun.star.table import TableSortField, CellAddress  # noqa: E402
from com.sun.star.sheet import SubTotalColumn  # noqa: E402
from com.sun.star.sheet.GeneralFunction import SUM  # noqa: E402

WORDS = ["арбуз", "Банан", "вишня", "груша", "Дыня", "инжир", "киви", "лимон"]


def mix(i, col, seed):
    return ((i * 2654435761 + col * 40503 + seed) % 2**32) % 1000003


def cell(i, col, seed):
    x = mix(i, col, seed)
    return float(x % 100000) if x % 2 == 0 else f"{WORDS[x % 8]} {x % 977}"




def sheet_with(desktop, data):
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    rng = doc.Sheets.getByIndex(0).getCellRangeByPosition(0, 0, len(data[0]) - 1, len(data) - 1)
    rng.setDataArray(data)
    return doc, rng


def main():
    seed, rounds = int(sys.argv[1]), int(sys.argv[2])
    # A third argument, "sort", "dedup" or "subtotals", runs that row alone.
    only = sys.argv[3] if len(sys.argv) > 3 else ""
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_tools_bench")
    try:
        for rows, cols in ((200000, 1), (100000, 2)) if only in ("", "sort") else ():
            data = tuple(tuple(cell(r, c, seed) for c in range(cols)) for r in range(rows))
            doc, rng = sheet_with(desktop, data)
            fields = []
            for col, asc in ((0, True), (cols - 1, False), (0, False)):
                f = TableSortField()
                f.Field, f.IsAscending, f.IsCaseSensitive = col, asc, False
                fields.append(f)
            desc = (prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField", tuple(fields))),)

            def run():
                rng.sort(desc)
                doc.calculateAll()

            s = median_of(rounds, run, lambda: doc.UndoManager.undo())
            print("Calc sort of %d rows by %d column%s, three levels: %.1f ms" % (rows, cols, "s" * (cols > 1), s * 1e3))
            doc.close(True)
        if only in ("", "dedup"):
            dedup_row(desktop, rounds)
        if only in ("", "subtotals"):
            subtotals_row(desktop, rounds, seed)
    finally:
        office.terminate()


def dedup_row(desktop, rounds):
    texts = tuple(("ключ %d" % (r % 100000),) for r in range(200000))
    doc, rng = sheet_with(desktop, texts)

    def dedup():
        fd = rng.createFilterDescriptor(True)
        fd.SkipDuplicates = True
        fd.CopyOutputData = True
        out = CellAddress()
        out.Sheet, out.Column, out.Row = 0, 2, 0
        fd.OutputPosition = out
        rng.filter(fd)

    # Calc's undo of a filter copy ends its process here: the copy is cleared instead.
    out_area = doc.Sheets.getByIndex(0).getCellRangeByPosition(2, 0, 2, 199999)
    s = median_of(rounds, dedup, lambda: out_area.clearContents(1023))
    print("Calc standard filter skipping duplicates over 200000 rows: %.1f ms" % (s * 1e3))
    doc.close(True)
    floor = median_of(rounds, lambda: list(dict.fromkeys(t[0].lower() for t in texts)), lambda: None)
    print("python3 dict.fromkeys over the same 200000 lower-cased texts: %.1f ms" % (floor * 1e3))


def subtotals_row(desktop, rounds, seed):
    data = (("Ключ", "Сумма"),) + tuple(("группа %d" % (r // 100), float(mix(r + 1, 1, seed) % 1000))
                                        for r in range(100000))
    doc, rng = sheet_with(desktop, data)

    def totals():
        sd = rng.createSubTotalDescriptor(True)
        sd.EnableSort = False
        col = SubTotalColumn()
        col.Column, col.Function = 1, SUM
        sd.addNew((col,), 0)
        rng.applySubTotals(sd, True)
        doc.calculateAll()

    # As with the filter, Calc's undo of the subtotals ends its process.
    s = median_of(rounds, totals, lambda: rng.removeSubTotals())
    print("Calc applySubTotals over 100000 rows in 1000 groups: %.1f ms" % (s * 1e3))
    doc.close(True)


main()
