#!/usr/bin/python3
"""The peer's side of bench-vizaza-clip: LibreOffice Calc's getDataArray of a
200,000-cell block joined to the same tab-separated text, setDataArray of
4,095 cells with recalculation, and moveRange of the 200,000-cell block with
its undo record; medians of several rounds."""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402,F401
from office_uno import connect, prop  # noqa: E402
from com.sun.star.table import CellAddress  # noqa: E402


def timed(rounds, work, after=lambda: None):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
        after()
    return statistics.median(times) * 1e3


def main():
    rows, cols, prows, pcols, rounds = (int(a) for a in sys.argv[1:6])
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_clip")
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    block = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1)
    block.setDataArray(tuple(tuple(("т%d" % r) if c % 3 == 2 else float(r * cols + c) for c in range(cols))
                             for r in range(rows)))

    def copy():
        "\n".join("\t".join(str(v) for v in row) for row in block.getDataArray())
    print("Calc getDataArray of %d cells joined to text: %.2f ms" % (rows * cols, timed(rounds, copy)))
    small = sheet.getCellRangeByPosition(0, 0, pcols - 1, prows - 1)
    data = tuple(tuple(float(r + c) for c in range(pcols)) for r in range(prows))

    def paste():
        small.setDataArray(data)
        doc.calculateAll()
    print("Calc setDataArray of %d cells with recalculation: %.2f ms" % (prows * pcols,
          timed(rounds, paste, lambda: doc.UndoManager.undo())))
    state = {"there": False}

    def move():
        there = state["there"]
        src = sheet.getCellRangeByPosition(0, 10 if there else 0, cols - 1, (10 if there else 0) + rows - 1)
        sheet.moveRange(CellAddress(0, 0, 0 if there else 10), src.RangeAddress)
        state["there"] = not there
    print("Calc moveRange of %d cells with its undo record: %.2f ms" % (rows * cols, timed(rounds, move)))
    doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
