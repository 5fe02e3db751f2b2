#!/usr/bin/python3
"""The peers' side of bench-vizaza-sort: the same cells sorted by
LibreOffice Calc's sort and replaced by its replaceAll, and python3's sorted
over the window's keys as the floor of the work; medians of several
rounds."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from peer_timing import median_of  # noqa: E402
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402
from com.sun.star.table import TableSortField  # noqa: E402

WORDS = ["арбуз", "Банан", "вишня", "груша", "Дыня", "инжир", "киви", "лимон"]


def cell(i, col, seed):
    x = ((i * 2654435761 + col * 40503 + seed) % 2**32) % 1000003
    return float(x % 100000) if x % 2 == 0 else f"{WORDS[x % 8]} {x % 977}"


def key(v):
    return (0, v, b"") if isinstance(v, float) else (1, 0.0, v.lower().encode())




def main():
    seed, rounds = int(sys.argv[1]), int(sys.argv[2])
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_sort_bench")
    try:
        for rows, cols in ((200000, 1), (100000, 2)):
            data = tuple(tuple(cell(r, c, seed) for c in range(cols)) for r in range(rows))
            doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
            rng = doc.Sheets.getByIndex(0).getCellRangeByPosition(0, 0, cols - 1, rows - 1)
            rng.setDataArray(data)
            field = TableSortField()
            field.Field, field.IsAscending, field.IsCaseSensitive = 0, True, False
            desc = (prop("SortFields", uno.Any("[]com.sun.star.table.TableSortField", (field,))),)

            def run():
                rng.sort(desc)
                doc.calculateAll()

            s = median_of(rounds, run, lambda: doc.UndoManager.undo())
            print("Calc sort of %d rows by %d column%s: %.1f ms" % (rows, cols, "s" if cols > 1 else "", s * 1e3))
            keys = [key(row[0]) for row in data]
            floor = median_of(rounds, lambda: sorted(range(rows), key=keys.__getitem__), lambda: None)
            print("python3 sorted over the same %d keys: %.1f ms" % (rows, floor * 1e3))
            doc.close(True)
        rows = 100000
        data = tuple(tuple(cell(r, c, seed) for c in range(2)) for r in range(rows))
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.getCellRangeByPosition(0, 0, 1, rows - 1).setDataArray(data)
        found = [0]

        def replace():
            d = sheet.createReplaceDescriptor()
            d.SearchString, d.ReplaceString = "груша", "слива"
            found[0] = sheet.replaceAll(d)

        s = median_of(rounds, replace, lambda: doc.UndoManager.undo())
        print("Calc replaceAll over %d cells (%d replaced): %.1f ms" % (rows * 2, found[0], s * 1e3))
        doc.close(True)
    finally:
        office.terminate()


if __name__ == "__main__":
    main()
