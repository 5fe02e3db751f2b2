#!/usr/bin/python3
"""The peers' side of bench-vizaza-typed: python3's float over the typed
texts with spaces dropped and the comma replaced (the floor of the work), or
with --series LibreOffice Calc's fillSeries of 9,999 cells from one; medians
of several rounds."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from peer_timing import median_of  # noqa: E402


def floats(path, rounds):
    with open(path, encoding="utf-8") as f:
        texts = f.read().split("\n")[:-1]

    def run():
        for t in texts:
            float(t.replace(" ", "").replace(",", "."))

    s = median_of(rounds, run)
    print("python3 float over the same %d texts: %.1f ns a text" % (len(texts), s * 1e9 / len(texts)))


def series(rounds):
    import uno  # noqa: F401
    from office_uno import connect, prop
    from com.sun.star.sheet.FillDirection import TO_BOTTOM
    from com.sun.star.sheet.FillMode import LINEAR
    from com.sun.star.sheet.FillDateMode import FILL_DATE_DAY

    office, desktop = connect(tempfile.mkdtemp(), "vizaza_typed_bench")
    try:
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.getCellByPosition(0, 0).setValue(1)
        rng = sheet.getCellRangeByPosition(0, 0, 0, 9999)
        s = median_of(rounds, lambda: rng.fillSeries(TO_BOTTOM, LINEAR, FILL_DATE_DAY, 1, 10000),
                      lambda: doc.UndoManager.undo())
        print("Calc fillSeries of 9999 cells from one: %.1f ms" % (s * 1e3))
        doc.close(True)
    finally:
        office.terminate()


if __name__ == "__main__":
    if sys.argv[1] == "--series":
        series(int(sys.argv[2]))
    else:
        floats(sys.argv[1], int(sys.argv[2]))
