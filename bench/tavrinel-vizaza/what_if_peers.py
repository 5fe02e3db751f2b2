#!/usr/bin/python3
"""The peers' side of bench-vizaza-what-if: scipy's linprog (HiGHS) on the
engine's program (--linprog FILE), scipy's milp on a two-variable integer
model without an integer point (--descent), or with --office LibreOffice Calc's table
operation over a 100 × 100 block and seekGoal over a chain of 10,000
formulas; medians of several rounds."""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "kernel", "testing"))
sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "common"))
from peer_timing import median_of  # noqa: E402


def linprog_row(path):
    import numpy as np
    from scipy.optimize import linprog
    with open(path) as f:
        n, m = map(int, f.readline().split())
        c = np.array(list(map(float, f.readline().split())))
        rows = [list(map(float, f.readline().split())) for _ in range(m)]
    b = np.array([r[0] for r in rows])
    a = np.array([r[1:] for r in rows])
    res = None

    def run():
        nonlocal res
        res = linprog(-c, A_ub=a, b_ub=b, method="highs")

    s = median_of(5, run)
    print("scipy linprog (HiGHS), same program: %.1f ms (optimum %.6g)" % (s * 1e3, -res.fun))


def descent_row():
    import numpy as np
    from scipy.optimize import Bounds, LinearConstraint, milp
    res = None

    def run():
        nonlocal res
        res = milp(c=np.array([-4.5, -4.5]), constraints=LinearConstraint(np.array([[0.375, 8.25]]), 5.5, 5.5),
                   integrality=np.array([1, 1]), bounds=Bounds([-np.inf, 0], [np.inf, np.inf]))

    s = median_of(5, run)
    print("scipy milp (HiGHS), same model: %.1f ms (%s)" % (s * 1e3, res.message))


def office(rounds):
    import uno  # noqa: F401
    from office_uno import connect, prop
    from com.sun.star.table import CellAddress, CellRangeAddress

    proc, desktop = connect(tempfile.mkdtemp(), "vizaza_what_if_bench")
    try:
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.getCellByPosition(0, 0).setValue(1)
        sheet.getCellByPosition(1, 0).setValue(1)
        sheet.getCellByPosition(0, 2).setFormula("=A1*B1+A1")
        for k in range(1, 101):
            sheet.getCellByPosition(k, 2).setValue(k)
            sheet.getCellByPosition(0, 2 + k).setValue(k)
        block = sheet.getCellRangeByPosition(0, 2, 100, 102)
        formula = CellRangeAddress(0, 0, 2, 0, 2)
        row_cell, col_cell = CellAddress(0, 0, 0), CellAddress(0, 1, 0)
        from com.sun.star.sheet.TableOperationMode import BOTH
        s = median_of(rounds, lambda: block.setTableOperation(formula, BOTH, col_cell, row_cell))
        print("Calc setTableOperation 100 × 100: %.0f ms" % (s * 1e3))
        doc.close(True)
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        sheet.getCellByPosition(0, 0).setValue(0)
        sheet.getCellByPosition(1, 0).setFormula("=A1+1")
        data = tuple(("=B%d+1" % r,) for r in range(1, 10000))
        sheet.getCellRangeByPosition(1, 1, 1, 9999).setFormulaArray(data)
        s = median_of(rounds, lambda: doc.seekGoal(CellAddress(0, 0, 0), CellAddress(0, 1, 9999), "20000"))
        print("Calc seekGoal over a chain of 10,000 formulas: %.1f ms" % (s * 1e3))
        doc.close(True)
    finally:
        proc.terminate()


if __name__ == "__main__":
    if sys.argv[1] == "--linprog":
        linprog_row(sys.argv[2])
    elif sys.argv[1] == "--descent":
        descent_row()
    else:
        office(int(sys.argv[2]))
