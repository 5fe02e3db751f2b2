#!/usr/bin/python3
"""Goal seek, the data table and the solver in the real window, as a person
uses them: the «Данные» tab, its what-if menu and «Поиск решения» clicked by
xdotool where --ax-dump puts them (the dialogs' fields and buttons where the
dump of the frame after pressing the same names lists them; the data table's
fields by Tab and typing, as it opens only over a selection, which presses
cannot make), cells chosen in the name box, the solver's result cancelled once
and kept once, Ctrl+S, and the saved results read by openpyxl beside scipy's
root and linear program.

usage: what_if_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import math
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audit_rows as a  # noqa: E402
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

TAB = "Данные"
MENU = "Анализ «что если»: меню"
SOLVER = "Поиск решения"
GOAL_SEEK = "Подбор параметра…"
DATA_TABLE = "Таблица данных…"


def book(path):
    """A1:B1 for goal seek (B1 = A1², sought 10); D1:E4 a one-input table
    over F1 (E1 = F1*10, inputs 1, 2, 3 down D); H1:H4 a linear model
    (maximise 3x + 2y with x + y <= 4 and x <= 3)."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"], ws["B1"] = 1, "=A1*A1"
    ws["E1"], ws["F1"] = "=F1*10", 7
    for r, v in ((2, 1), (3, 2), (4, 3)):
        ws.cell(row=r, column=4, value=v)
    ws["H3"], ws["H4"] = "=3*H1+2*H2", "=H1+H2"
    wb.save(path)


def read(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return {"A1": ws["A1"].value, "B1": ws["B1"].value, "E": [ws.cell(row=r, column=5).value for r in (1, 2, 3, 4)],
            "F1": ws["F1"].value, "H": [ws.cell(row=r, column=8).value for r in (1, 2, 3, 4)]}


def references():
    """scipy's root of x² = 10 from [1, 100] and its optimum of the model, or
    the closed forms where scipy is missing (a failure under CI, where tools/setup installs it)."""
    try:
        from scipy import optimize
    except ImportError:
        if os.environ.get("CI") == "true":
            raise SystemExit("reference missing under CI: python3-scipy (tools/setup installs it)")
        return math.sqrt(10), (3.0, 1.0)
    root = optimize.brentq(lambda x: x * x - 10, 1, 100)
    lp = optimize.linprog([-3, -2], A_ub=[[1, 1], [1, 0]], b_ub=[4, 3], bounds=[(0, None)] * 2, method="highs")
    return root, tuple(float(v) for v in lp.x)


def by_name(nodes):
    out = {}
    for _, name, rect in nodes:
        out.setdefault(name, rect)
    return out


def rows(server):
    folder = w.home()
    name = "w.xlsx"
    book(os.path.join(folder, name))
    first, _, _ = w.ax_walk(server, folder, name, [])
    found = {}
    for key, presses in [("tab", [TAB]), ("menu", [TAB, MENU]), ("goal", [TAB, MENU, GOAL_SEEK]),
                         ("solver", [TAB, SOLVER]), ("con", [TAB, SOLVER, "Добавить"])]:
        found[key] = by_name(w.ax_walk(server, folder, name, presses)[1])
    need = [("first", TAB), ("first", "Поле имени"), ("first", "Лист «Sheet»"), ("tab", MENU), ("tab", SOLVER),
            ("menu", GOAL_SEEK), ("menu", DATA_TABLE), ("goal", "Значение"), ("goal", "Изменяя значение ячейки"),
            ("goal", "ОК"),
            ("solver", "Изменяя ячейки переменных"), ("solver", "Максимум"), ("solver", "Добавить"),
            ("solver", "Найти решение"), ("solver", "Параметры поиска решения"), ("con", "Ссылка на ячейки"),
            ("con", "Ограничение"), ("con", "Отношение <="), ("con", "Добавить"), ("con", "ОК")]
    found["first"] = first
    missing = [n for where, n in need if n not in found[where]]
    w.check("the what-if menu, the goal seek, solver and constraint dialogs list their fields and buttons",
            not missing, missing)
    if missing:
        shutil.rmtree(folder)
        return
    tab, menu, goal, solver, con = (found[k] for k in ("tab", "menu", "goal", "solver", "con"))
    # The result screen keeps the parameters screen's centre at 300 px high;
    # its «ОК» sits 116 px in from the right and 50 up from the bottom.
    px, py, pw, ph = solver["Параметры поиска решения"]
    result_ok = (px + pw - 116, py + (ph - 300) // 2 + 250, 96, 32)
    result_cancel = (result_ok[0] - 104,) + result_ok[1:]
    grid = first.get("Лист «Sheet»")
    panel = solver["Параметры поиска решения"]
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    done = False
    shots = {}
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)

        # Each click and key once the frame that took the one before is shown.
        def at(rect, *typed):
            w.send_click_drawn(server, window, log, (rect[0] + rect[2] // 2, rect[1] + rect[3] // 2))
            w.send_keys(server, window, log, *typed)

        def cell(*ref):
            at(first["Поле имени"], *ref, "Return")

        def shot(key, until=None):
            seen = log.frames
            subprocess.run(["xdotool", "mousemove", str(a.REST[0]), str(a.REST[1])], env=server.tool_env(),
                           check=False)
            log.wait(lambda: log.frames > seen)
            shots[key] = a.capture(server, window, os.path.join(folder, key + ".png"), until)

        at(first[TAB])
        # The solver from H3: its formula is proposed as the objective. The
        # first run's result is cancelled, the second runs the kept model.
        cell("H", "3")
        shot("before")
        at(tab[SOLVER])
        at(solver["Максимум"])
        at(solver["Изменяя ячейки переменных"], "H", "1", "colon", "H", "2")
        at(solver["Добавить"])
        at(con["Ссылка на ячейки"], "H", "4")
        at(con["Отношение <="])
        at(con["Ограничение"], "4")
        at(con["Добавить"])
        at(con["Ссылка на ячейки"], "H", "1")
        at(con["Ограничение"], "3")
        at(con["ОК"])
        shot("parameters")
        at(solver["Найти решение"])
        shot("result", a.unlike(shots["parameters"], panel))
        at(result_cancel)
        shot("cancelled", a.like(shots["before"], grid))
        # Goal seek from B1: its cell is proposed, the target and the input typed.
        cell("B", "1")
        at(tab[MENU])
        at(menu[GOAL_SEEK])
        at(goal["Значение"], "1", "0")
        at(goal["Изменяя значение ячейки"], "A", "1")
        at(goal["ОК"])
        at(goal["ОК"])
        # The table over D1:E4: the dialog opens on the row field; Tab reaches the column field.
        cell("D", "1", "colon", "E", "4")
        at(tab[MENU])
        at(menu[DATA_TABLE])
        w.send_keys(server, window, log, "Tab", "F", "1", "Return")
        at(tab[SOLVER])
        at(solver["Найти решение"])
        # The result screen once the search has answered.
        shot("again", a.unlike(shots["parameters"], panel))
        at(result_ok)
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(s.saved(server, window, name))
    log.end()
    # The cancel is an undo, which marks the title as every undo does: the cells are what is checked.
    w.check("the solver's result screen shows, and its «Отмена» puts the cells back as they were before the run",
            grid is not None and not a.same(shots.get("parameters"), shots.get("result"), panel) and
            a.same(shots.get("before"), shots.get("cancelled"), grid), (grid, list(shots)))
    got = read(os.path.join(folder, name)) if done else None
    root, (x, y) = references()
    a1 = got and got["A1"]
    w.check("goal seek: A1 within the tolerance of 10 for B1 and beside brentq's root, B1 still its formula",
            isinstance(a1, (int, float)) and abs(a1 * a1 - 10) <= 0.001 and abs(a1 - root) <= 1e-3 and
            got["B1"] == "=A1*A1", (done, got, root))
    w.check("the data table over D1:E4 fills 10, 20, 30 and keeps F1 and the top row's formula",
            bool(got) and got["E"] == ["=F1*10", 10, 20, 30] and got["F1"] == 7, (done, got))
    h = got["H"] if got else None
    w.check("the solver's kept model run again keeps x = 3, y = 1 (linprog's optimum) in H1:H2, the formulas kept",
            bool(h) and all(isinstance(v, (int, float)) for v in h[:2]) and
            abs(h[0] - x) <= 1e-6 and abs(h[1] - y) <= 1e-6 and h[2:] == ["=3*H1+2*H2", "=H1+H2"], (done, h, (x, y)))
    shutil.rmtree(folder)


def main():
    return w.run_rows([rows])


if __name__ == "__main__":
    sys.exit(main())
