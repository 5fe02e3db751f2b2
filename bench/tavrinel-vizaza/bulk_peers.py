#!/usr/bin/python3
"""The peer's side of bench-vizaza-bulk: LibreOffice Calc's setDataArray of
the same cells and its undo through the dispatcher, each timed alone; the
sums of a Paste Special with "add" written by setDataArray; and
queryContentCells over a million used rows; the median of several rounds."""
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
    paste_special_add(desktop, data, rows, cols, rounds)
    constants(desktop, rounds)
    office.terminate()


def paste_special_add(desktop, data, rows, cols, rounds):
    """The copied block added to the cells there: both read, summed and
    written back with setDataArray, the write timed beside the whole."""
    below = tuple(tuple(float(c) for c in range(cols)) for _ in range(rows))
    writes, wholes = [], []
    for _ in range(rounds):
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        source = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1)
        target = sheet.getCellRangeByPosition(cols + 1, 0, 2 * cols, rows - 1)
        source.setDataArray(data)
        target.setDataArray(below)
        start = time.perf_counter()
        sums = tuple(tuple(a + b for a, b in zip(x, y)) for x, y in zip(source.getDataArray(),
                                                                          target.getDataArray()))
        write = time.perf_counter()
        target.setDataArray(sums)
        doc.calculateAll()
        end = time.perf_counter()
        writes.append(end - write)
        wholes.append(end - start)
        doc.close(True)
    print("Calc paste with add of %d cells: setDataArray %.1f ms, with the reads and sums %.1f ms" %
          (rows * cols, statistics.median(writes) * 1e3, statistics.median(wholes) * 1e3))


def constants(desktop, rounds):
    """queryContentCells of values and texts over the used range."""
    used = 1000000
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    column = [(float(r),) if r % 3 != 2 else ("",) for r in range(used)]
    column[-1] = ("last",)
    sheet.getCellRangeByPosition(0, 0, 0, used - 1).setDataArray(tuple(column))
    # setDataArray leaves a cell given "" empty.
    block = sheet.getCellRangeByPosition(0, 0, 0, used - 1)
    times, count = [], 0
    for _ in range(rounds):
        start = time.perf_counter()
        found = block.queryContentCells(1 | 4)  # VALUE | STRING
        count = found.getCount()
        times.append(time.perf_counter() - start)
    print("Calc queryContentCells over %d used rows: %.1f ms, %d ranges" %
          (used, statistics.median(times) * 1e3, count))
    doc.close(True)


if __name__ == "__main__":
    main()
