#!/usr/bin/python3
"""The peer's side of bench-vizaza-bulk: LibreOffice Calc's setDataArray of
the same cells and its undo through the dispatcher, each timed alone; the
median of several rounds."""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
from office_uno import connect_context as connect, prop  # noqa: E402


def main():
    rows, cols, rounds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    office, ctx = connect(tempfile.mkdtemp(), "vizaza_bulk")
    smgr = ctx.ServiceManager
    desktop = smgr.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    dispatcher = smgr.createInstanceWithContext("com.sun.star.frame.DispatchHelper", ctx)
    data = tuple(tuple(float(r * cols + c) for c in range(cols)) for r in range(rows))
    pastes, undos = [], []
    for _ in range(rounds):
        # A new workbook a round, as each round of ours pastes into a new window.
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        block = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1)
        start = time.perf_counter()
        block.setDataArray(data)
        doc.calculateAll()
        pastes.append(time.perf_counter() - start)
        start = time.perf_counter()
        dispatcher.executeDispatch(doc.CurrentController.Frame, ".uno:Undo", "", 0, ())
        doc.calculateAll()
        elapsed = time.perf_counter() - start
        # Only an undo that emptied the cells counts.
        if sheet.getCellByPosition(cols - 1, rows - 1).getValue() == 0:
            undos.append(elapsed)
        doc.close(True)
    undo_text = ("%.1f ms" % (statistics.median(undos) * 1e3)) if undos else "took no effect (no undo step kept)"
    print("Calc setDataArray of %d cells: %.1f ms; .uno:Undo through the dispatcher: %s" %
          (rows * cols, statistics.median(pastes) * 1e3, undo_text))
    office.terminate()


if __name__ == "__main__":
    main()
