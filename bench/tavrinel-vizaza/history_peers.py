#!/usr/bin/python3
"""The peer's side of bench-vizaza-history: LibreOffice Calc's undo of one
setDataArray over the same block, with the same per-row totals beside it;
the median of several rounds, each undo timed alone."""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402


def main():
    rows, cols, rounds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_history")
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    for r in range(rows):
        sheet.getCellByPosition(cols + 1, r).setFormula(f"=SUM(A{r + 1}:BM{r + 1})")
    block = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1)
    data = tuple(tuple(float(r * cols + c) for c in range(cols)) for r in range(rows))
    manager = doc.UndoManager
    times = []
    for _ in range(rounds):
        block.setDataArray(data)
        doc.calculateAll()
        start = time.perf_counter()
        manager.undo()
        doc.calculateAll()
        times.append(time.perf_counter() - start)
    print("Calc undo of one setDataArray of %d cells with recalculation: %.2f ms" % (rows * cols,
          statistics.median(times) * 1e3))
    doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
