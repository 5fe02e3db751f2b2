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
import uno  # noqa: E402
from office_uno import connect, prop  # noqa: E402


def main():
    rows, cols, rounds = int(sys.argv[1]), int(sys.argv[2]), int(sys.argv[3])
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_bulk")
    doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
    sheet = doc.Sheets.getByIndex(0)
    block = sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1)
    data = tuple(tuple(float(r * cols + c) for c in range(cols)) for r in range(rows))
    frame = doc.CurrentController.Frame
    url = uno.createUnoStruct("com.sun.star.util.URL")
    url.Complete = url.Main = ".uno:Undo"
    url.Protocol, url.Path = ".uno:", "Undo"
    pastes, undos = [], []
    for _ in range(rounds):
        start = time.perf_counter()
        block.setDataArray(data)
        doc.calculateAll()
        pastes.append(time.perf_counter() - start)
        start = time.perf_counter()
        frame.queryDispatch(url, "", 0).dispatch(url, ())
        doc.calculateAll()
        undos.append(time.perf_counter() - start)
    print("Calc setDataArray of %d cells: %.1f ms; .uno:Undo: %.1f ms" %
          (rows * cols, statistics.median(pastes) * 1e3, statistics.median(undos) * 1e3))
    doc.close(True)
    office.terminate()


if __name__ == "__main__":
    main()
