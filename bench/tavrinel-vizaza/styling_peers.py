#!/usr/bin/python3
"""The peer's side of bench-vizaza-styling: LibreOffice Calc's CharWeight set
bold on a block of numbers, one property call over the whole range, with the
bridge's cost of an empty call (reading the range's name) subtracted; the
median of several rounds.

usage: styling_peers.py ROWS COLS ROUNDS"""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
from office_uno import connect_context as connect, prop  # noqa: E402

BOLD = 150.0  # com.sun.star.awt.FontWeight.BOLD


def main():
    rows, cols, rounds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    office, ctx = connect(tempfile.mkdtemp(), "vizaza_styling")
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    data = tuple(tuple(float(r * 7 + c) for c in range(cols)) for r in range(rows))
    bolds, empties = [], []
    for _ in range(rounds):
        # A new workbook a round, as each round of ours styles a new window.
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        block = doc.Sheets.getByIndex(0).getCellRangeByPosition(0, 0, cols - 1, rows - 1)
        block.setDataArray(data)
        # The bridge's cost of a call that does nothing, once it is warm.
        for i in range(6):
            start = time.perf_counter()
            block.AbsoluteName
            if i:
                empties.append(time.perf_counter() - start)
        start = time.perf_counter()
        block.CharWeight = BOLD
        # The property read back: the call returns once Calc holds the change.
        done = block.getCellByPosition(cols - 1, rows - 1).CharWeight == BOLD
        bolds.append(time.perf_counter() - start)
        if not done:
            sys.exit("Calc did not take the weight")
        doc.close(True)
    empty = statistics.median(empties)
    print("Calc CharWeight over %d cells: %.1f ms (bridge's empty call %.2f ms subtracted, twice)" %
          (rows * cols, (statistics.median(bolds) - 2 * empty) * 1e3, empty * 1e3))
    office.terminate()


if __name__ == "__main__":
    main()
