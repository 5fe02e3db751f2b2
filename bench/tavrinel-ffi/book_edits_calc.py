#!/usr/bin/python3
"""LibreOffice Calc doing what the workbook edit bench times, through the
python3-uno bridge, on the same sheet: a row inserted at the top
(insertByIndex, Calc recalculating as it does), a sheet of three removed
(removeByName), a 1,000 x 10 block moved (moveRange), a 1,000 x 100 range
styled (setPropertyValue) and a find with no match (findFirst). The bridge's
empty call is measured and taken off.

book_edits_calc.py ROWS COLS FORMULA_COLS STYLED_COLS ROUNDS"""
import os
import statistics
import sys
import tempfile
import time

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
import uno  # noqa: E402
from office_uno import connect  # noqa: E402
from com.sun.star.table import CellAddress, CellRangeAddress  # noqa: E402


def timed(rounds, work):
    times = []
    for _ in range(rounds):
        start = time.perf_counter()
        work()
        times.append(time.perf_counter() - start)
    return statistics.median(times)


def column(c):
    name = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        name = chr(65 + r) + name
    return name


def main():
    rows, cols, formula_cols, styled_cols, rounds = map(int, sys.argv[1:6])
    with tempfile.TemporaryDirectory() as profile:
        office, desktop = connect(profile, "tavrinel_book_edits_bench")
        try:
            hidden = uno.createUnoStruct("com.sun.star.beans.PropertyValue")
            hidden.Name, hidden.Value = "Hidden", True
            doc = None
            # A freshly started office may not take the first load yet.
            for _ in range(20):
                doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (hidden,))
                if doc is not None:
                    break
                time.sleep(0.5)
            sheets = doc.getSheets()
            sheet = sheets.getByIndex(0)
            data = tuple(tuple(f"=A{r + 1}+{c}" if c >= cols - formula_cols else r * 0.5 + c for c in range(cols))
                         for r in range(rows))
            sheet.getCellRangeByPosition(0, 0, cols - 1, rows - 1).setFormulaArray(
                tuple(tuple(str(v) for v in row) for row in data))
            sheet.getCellRangeByPosition(0, 0, styled_cols - 1, rows - 1).setPropertyValue("CharWeight", 150.0)
            sheets.insertNewByName("Two", 1)
            sheets.insertNewByName("Three", 2)
            doc.calculateAll()
            empty = timed(200, lambda: doc.isModified())
            print(f"Calc: bridge's empty call {empty * 1e3:.3f} ms (taken off below)")
            rows_api = sheet.getRows()

            def insert():
                rows_api.insertByIndex(0, 1)
                doc.calculate()
            print(f"Calc: insertByIndex at the top with recalculation: {(timed(rounds, insert) - 2 * empty) * 1e3:.3f} ms")

            def remove():
                sheets.removeByName("Three")
                sheets.insertNewByName("Three", 2)
            print(f"Calc: removeByName of three (an insert after each): {(timed(rounds, remove) - 2 * empty) * 1e3:.3f} ms")
            moves = [0]

            def move():
                src, dst = (20, 0) if moves[0] % 2 else (0, 20)
                moves[0] += 1
                sheet.moveRange(CellAddress(0, dst, 0), CellRangeAddress(0, src, 0, src + 9, rows - 1))
            print(f"Calc: moveRange 1000 x 10: {(timed(rounds, move) - empty) * 1e3:.3f} ms")
            target = sheet.getCellRangeByPosition(0, 0, 99, rows - 1)
            sizes = [0]

            def style():
                sizes[0] += 1
                target.setPropertyValue("CharHeight", 10.0 + sizes[0] % 3)
            print(f"Calc: setPropertyValue 1000 x 100: {(timed(rounds, style) - 2 * empty) * 1e3:.3f} ms")
            search = sheet.createSearchDescriptor()
            search.SearchString = "zzzz"
            print(f"Calc: findFirst with no match: {(timed(rounds, lambda: sheet.findFirst(search)) - empty) * 1e3:.3f} ms")
            doc.close(True)
        finally:
            office.terminate()
            office.wait(30)


main()
