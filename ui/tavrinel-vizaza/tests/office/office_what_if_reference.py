"""LibreOffice Calc's goal seek, table operation and linear solver, with
scipy's brentq and linprog, over the fixtures the test writes.

Input lines: "g a b c d target start" (formula a·x³ + b·x² + c·x + d in A1
over B1), "t k" (a one-variable table of =B1*B1*k+1 over 1 … 5) and
"s n m c_1 … c_n then m rows of n coefficients and a right side" (maximise
over x ≥ 0 with ≤ rows) and "f file max|min n m then m pairs le|ge right"
(a saved sheet model: variables A1 on in row 1, the objective A2, row i's
formula in A(2+i), the right side a number or a cell; x ≥ 0). Output, one
line each: "g found x brent root", "t r_1 … r_5", "s success value",
"f success value".
"""
import os
import sys
import tempfile

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "..", "..", "kernel",
                                "testing"))
import uno  # noqa: E402,F401
from office_uno import connect_context, prop  # noqa: E402
from com.sun.star.table import CellAddress, CellRangeAddress  # noqa: E402
from scipy.optimize import brentq  # noqa: E402


def solve_file(ctx, desktop, words):
    from com.sun.star.sheet import SolverConstraint
    from com.sun.star.sheet.SolverConstraintOperator import GREATER_EQUAL, LESS_EQUAL
    path, goal, n, m = words[1], words[2], int(words[3]), int(words[4])
    url = uno.systemPathToFileUrl(path)
    doc = desktop.loadComponentFromURL(url, "_blank", 0, (prop("Hidden", True),))
    try:
        cons = []
        for i in range(m):
            op, right = words[5 + 2 * i], words[6 + 2 * i]
            con = SolverConstraint()
            con.Left = CellAddress(0, 0, 2 + i)
            con.Operator = LESS_EQUAL if op == "le" else GREATER_EQUAL
            con.Right = CellAddress(0, 1, int(right[1:]) - 1) if right.startswith("B") else float(right)
            cons.append(con)
        solver = ctx.ServiceManager.createInstanceWithContext("com.sun.star.sheet.Solver", ctx)
        try:
            solver.setPropertyValue("NonNegative", True)
        except Exception:
            pass
        solver.Document = doc
        solver.Objective = CellAddress(0, 0, 1)
        solver.Variables = tuple(CellAddress(0, j, 0) for j in range(n))
        solver.Constraints = tuple(cons)
        solver.Maximize = goal == "max"
        solver.solve()
        return f"f {int(solver.Success)} {solver.ResultValue!r}"
    finally:
        doc.close(True)


def main():
    lines = open(sys.argv[1]).read().split("\n")
    office, ctx = connect_context(tempfile.mkdtemp(), "vizaza_what_if")
    desktop = ctx.ServiceManager.createInstanceWithContext("com.sun.star.frame.Desktop", ctx)
    out = []
    try:
        doc = desktop.loadComponentFromURL("private:factory/scalc", "_blank", 0, (prop("Hidden", True),))
        sheet = doc.Sheets.getByIndex(0)
        for line in lines:
            if not line:
                continue
            words = line.split()
            if words[0] == "g":
                a, b, c, d, target, start = map(float, words[1:])
                sheet.getCellByPosition(1, 0).setValue(start)
                sheet.getCellByPosition(0, 0).setFormula(f"={a}*B1^3+{b}*B1^2+{c}*B1+{d}")
                res = doc.seekGoal(CellAddress(0, 0, 0), CellAddress(0, 1, 0), repr(target))
                f = lambda x: a * x ** 3 + b * x ** 2 + c * x + d - target
                lo, hi = start - 10, start + 10
                root = "none"
                if f(lo) * f(hi) < 0:
                    root = repr(brentq(f, lo, hi))
                found = abs(f(res.Result)) < 0.001
                out.append(f"g {int(found)} {res.Result!r} {root}")
            elif words[0] == "t":
                k = float(words[1])
                sheet.getCellRangeByPosition(0, 0, 9, 20).clearContents(1023)
                sheet.getCellByPosition(1, 0).setValue(7)
                sheet.getCellByPosition(1, 3).setFormula(f"=B1*B1*{k}+1")
                for i in range(5):
                    sheet.getCellByPosition(0, 4 + i).setValue(i + 1)
                block = sheet.getCellRangeByPosition(0, 4, 1, 8)
                from com.sun.star.sheet.TableOperationMode import COLUMN
                block.setTableOperation(CellRangeAddress(0, 1, 3, 1, 3), COLUMN, CellAddress(0, 1, 0),
                                        CellAddress(0, 1, 0))
                doc.calculateAll()
                out.append("t " + " ".join(repr(sheet.getCellByPosition(1, 4 + i).getValue()) for i in range(5)))
            elif words[0] == "s":
                from com.sun.star.sheet import SolverConstraint
                from com.sun.star.sheet.SolverConstraintOperator import LESS_EQUAL
                n, m = int(words[1]), int(words[2])
                vals = list(map(float, words[3:]))
                cost, rest = vals[:n], vals[n:]
                sheet.getCellRangeByPosition(0, 0, 30, 40).clearContents(1023)
                for j in range(n):
                    sheet.getCellByPosition(j, 0).setValue(0)
                terms = "+".join(f"{cost[j]}*{chr(65 + j)}1" for j in range(n))
                sheet.getCellByPosition(0, 1).setFormula("=" + terms)
                cons = []
                for i in range(m):
                    row = rest[i * (n + 1):(i + 1) * (n + 1)]
                    expr = "+".join(f"{row[j]}*{chr(65 + j)}1" for j in range(n))
                    sheet.getCellByPosition(0, 2 + i).setFormula("=" + expr)
                    con = SolverConstraint()
                    con.Left = CellAddress(0, 0, 2 + i)
                    con.Operator = LESS_EQUAL
                    con.Right = row[n]
                    cons.append(con)
                solver = ctx.ServiceManager.createInstanceWithContext("com.sun.star.sheet.Solver", ctx)
                try:
                    solver.setPropertyValue("NonNegative", True)
                except Exception:
                    pass
                solver.Document = doc
                solver.Objective = CellAddress(0, 0, 1)
                solver.Variables = tuple(CellAddress(0, j, 0) for j in range(n))
                solver.Constraints = tuple(cons)
                solver.Maximize = True
                solver.solve()
                out.append(f"s {int(solver.Success)} {solver.ResultValue!r}")
        doc.close(True)
        for line in lines:
            if line.startswith("f "):
                out.append(solve_file(ctx, desktop, line.split()))
    finally:
        office.terminate()
    print("\n".join(out))


main()
