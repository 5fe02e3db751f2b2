#!/usr/bin/python3
"""Formula auditing in the real window, as a person uses it: the «Формулы»
tab and its trace buttons clicked by xdotool where --ax-dump puts them, the
evaluate dialog's «Вычислить», the watch window's add button and the error
check's «Далее» and «Назад». Each click's picture is set beside the frame
the program draws after pressing the same names itself (--ax-press in turn),
whose dump also gives the dialog's texts; the workbook on disk stays as it
was and the title unmarked.

usage: audit_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

TAB = "Формулы"
EVALUATE = "Вычислить формулу"
WATCH = "Окно контрольного значения"
CHECK = "Проверка наличия ошибок"
# Away from every button, over the dialogs' text: no hover differs between runs.
REST = (720, 300)


def book(path):
    """A1 a formula over B1:B2 that C1 depends on, C1 an error, D1 a number stored as text."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws["A1"], ws["B1"], ws["B2"], ws["C1"], ws["D1"] = "=B1+B2*2", 2, 3, "=A1/0", "12,5"
    wb.save(path)


def texts(nodes):
    return [name for role, name, _ in nodes if role == "Text"]


def rect_of(nodes, wanted):
    for _, name, rect in nodes:
        if name == wanted:
            return rect
    return None


def region(picture, rect):
    x, y, width, height = rect
    return picture[y:y + height, x:x + width, :3]


def same(a, b, rect):
    return a is not None and b is not None and a.shape == b.shape and (region(a, rect) == region(b, rect)).all()


# The evaluate dialog after each «Вычислить»: B1, then B2, then the rest at once.
EVALUATION = [
    (0, "Вычисление: B1+B2*2"),
    (1, "Вычисление: 2+B2*2"),
    (2, "Вычисление: 2+3*2"),
    (3, "Вычисление: 8"),
]
# The error check's finding after each arrow: «Далее» past the last wraps to the first.
FINDINGS = [
    ([], "C1"),
    (["Далее"], "D1"),
    (["Далее", "Далее"], "C1"),
    (["Назад"], "D1"),
]


def dialog_rows(server):
    """The texts the dialogs show after pressing their buttons in turn."""
    folder = w.home()
    book(folder + "/a.xlsx")
    for steps, want in EVALUATION:
        _, nodes, _ = w.ax_walk(server, folder, "a.xlsx", [TAB, EVALUATE] + ["Вычислить"] * steps)
        w.check("«Вычислить» %d times: the dialog shows «%s»" % (steps, want), want in texts(nodes), texts(nodes))
    for steps, cell in FINDINGS:
        _, nodes, _ = w.ax_walk(server, folder, "a.xlsx", [TAB, CHECK] + steps)
        shown = [t for t in texts(nodes) if " в ячейке " in t]
        w.check("the error check after %s shows the finding in %s" % (steps or "opening", cell),
                bool(shown) and " в ячейке %s" % cell in shown[0], texts(nodes))
    shutil.rmtree(folder)


def pointer(server):
    r = subprocess.run(["xdotool", "getmouselocation"], capture_output=True, text=True, env=server.tool_env())
    got = dict(part.split(":", 1) for part in r.stdout.split() if ":" in part)
    return (int(got["x"]), int(got["y"])) if "x" in got and "y" in got else None


def rest(server, window):
    """The pointer moved off the controls, and the frame that took the move
    shown."""
    log = w.live_log()
    seen, was = (log.frames if log else 0), pointer(server)
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(REST[0]), str(REST[1])],
                   env=server.tool_env(), check=False)
    if log and pointer(server) != was:
        log.wait(lambda: log.frames > seen)


def capture(server, window, path, until=None, timeout=30):
    """The window's picture once `until` holds for it, or the last one at the
    deadline. The caller has waited for the frame it means; a loaded machine
    may draw what it expects a frame later, so a picture `until` refuses is
    taken again once the next frame is shown."""
    log = w.live_log()
    deadline = time.monotonic() + timeout
    while True:
        seen = log.frames if log else 0
        subprocess.run(["import", "-window", str(window), path], env=server.tool_env())
        got = w.pixels(path) if os.path.exists(path) else None
        left = deadline - time.monotonic()
        if until is None or (got is not None and until(got)) or left <= 0 or log is None:
            return got
        if not log.wait(lambda: log.frames > seen, left):
            return got


def like(other, rect):
    return lambda got: same(got, other, rect)


def unlike(other, rect):
    return lambda got: not same(got, other, rect)


def window_rows(server):
    """One program start clicks through the tools; each picture is compared
    with the frame the same presses draw in a run of their own."""
    folder = w.home()
    name = "a.xlsx"
    book(os.path.join(folder, name))
    with open(os.path.join(folder, name), "rb") as f:
        before = f.read()
    # Each walk from the program's own presses, with its picture.
    walks = {}
    subprocess.run(["xdotool", "mousemove", str(REST[0]), str(REST[1])], env=server.tool_env(), check=False)
    for key, presses in [("tab", [TAB]), ("precedents", [TAB, "Влияющие ячейки"]),
                         ("dependents", [TAB, "Зависимые ячейки"]), ("evaluate", [TAB, EVALUATE]),
                         ("step", [TAB, EVALUATE, "Вычислить"]), ("watch", [TAB, WATCH]),
                         ("added", [TAB, WATCH, "Добавить контрольное значение"]), ("check", [TAB, CHECK]),
                         ("next", [TAB, CHECK, "Далее"])]:
        walks[key] = w.ax_walk(server, folder, name, presses, key + ".png")
    first = walks["tab"][0]
    on_tab = {n: r for _, n, r in walks["tab"][1]}
    grid = rect_of(walks["tab"][1], "Лист «Sheet»")
    missing = [n for n in (TAB,) if n not in first]
    missing += [n for n in ("Влияющие ячейки", "Зависимые ячейки", "Убрать стрелки", EVALUATE, WATCH, CHECK)
                if n not in on_tab]
    step = rect_of(walks["evaluate"][1], "Вычислить")
    add = rect_of(walks["watch"][1], "Добавить контрольное значение")
    arrows = {n: rect_of(walks["check"][1], n) for n in ("Далее", "Назад", "Закрыть")}
    missing += [n for n, r in [("Вычислить", step), ("Добавить", add)] + list(arrows.items()) if r is None]
    w.check("the tab, the trace buttons and the dialogs' buttons are in the dumps", not missing and grid, missing)
    if missing or not grid:
        shutil.rmtree(folder)
        return
    dumps = {k: v[2] for k, v in walks.items()}
    evaluated = rect_of(walks["step"][1], EVALUATION[1][1])
    entry = next((r for _, n, r in walks["added"][1] if n.startswith("Контрольное значение: Sheet!A1 = 8")), None)
    finding = next((r for _, n, r in walks["check"][1] if n.startswith("Ошибка в ячейке C1:")), None)
    shots = {}
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    marked = None
    if window and evaluated and entry and finding:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)

        def press(rect, shot, until=None):
            s.click(server, window, rect)
            rest(server, window)
            shots[shot] = capture(server, window, os.path.join(folder, shot + ".cap.png"), until)

        press(first[TAB], "tab", like(dumps["tab"], grid))
        press(on_tab["Влияющие ячейки"], "precedents", like(dumps["precedents"], grid))
        press(on_tab["Убрать стрелки"], "removed", like(shots["tab"], grid))
        press(on_tab["Зависимые ячейки"], "dependents", like(dumps["dependents"], grid))
        press(on_tab["Убрать стрелки"], "removed2", like(shots["tab"], grid))
        press(on_tab[EVALUATE], "evaluate", like(dumps["evaluate"], evaluated))
        press(step, "step0", like(dumps["step"], evaluated))
        for i in range(1, 4):
            press(step, "step%d" % i, unlike(shots["step%d" % (i - 1)], evaluated))
        press(rect_of(walks["step"][1], "Закрыть") or step, "closed", unlike(shots["step3"], evaluated))
        press(on_tab[WATCH], "watch", like(dumps["watch"], grid))
        press(add, "added", like(dumps["added"], entry))
        press(rect_of(walks["added"][1], "Закрыть окно контрольного значения") or add, "unwatched",
              unlike(shots["added"], entry))
        press(on_tab[CHECK], "check", like(dumps["check"], finding))
        press(arrows["Далее"], "next", like(dumps["next"], finding))
        press(arrows["Далее"], "wrapped", like(shots["check"], finding))
        press(arrows["Назад"], "back", like(shots["next"], finding))
        press(arrows["Закрыть"], "done", unlike(shots["back"], finding))
        marked = "•" in (w.title(server, window) or "")
    log.end()
    shot = shots.get
    w.check("«Формулы» clicked: the window is the frame the press draws", same(shot("tab"), dumps["tab"], grid),
            "no capture" if shot("tab") is None else "grid differs")
    for key, text in [("precedents", "«Влияющие ячейки» draws arrows"),
                      ("dependents", "«Зависимые ячейки» draws arrows")]:
        ok = same(shot(key), dumps[key], grid) and not same(shot(key), shot("tab"), grid)
        w.check(text + " over the grid, as the press does", ok, key)
    w.check("«Убрать стрелки» leaves the grid as before the arrows",
            same(shot("removed"), shot("tab"), grid) and same(shot("removed2"), shot("tab"), grid))
    steps = [shot("evaluate")] + [shot("step%d" % i) for i in range(4)]
    w.check("«Вычислить» clicked: the first step's text as the press draws it, and each step changes the dialog",
            evaluated is not None and same(shot("step0"), dumps["step"], evaluated) and
            all(not same(a, b, evaluated) for a, b in zip(steps, steps[1:])), evaluated)
    w.check("the watch window's add button lists A1 = 8, drawn where the press draws it",
            entry is not None and same(shot("added"), dumps["added"], entry) and
            not same(shot("watch"), shot("added"), entry), entry)
    w.check("the error check's «Далее» moves to the next finding and wraps to the first; «Назад» goes back",
            finding is not None and same(shot("next"), dumps["next"], finding) and
            not same(shot("check"), shot("next"), finding) and same(shot("check"), shot("wrapped"), finding) and
            same(shot("next"), shot("back"), finding), finding)
    with open(os.path.join(folder, name), "rb") as f:
        after = f.read()
    w.check("after the tools the title is unmarked and the file on disk is the same bytes",
            marked is False and after == before, (marked, len(before), len(after)))
    shutil.rmtree(folder)


def cycle_row(server):
    """A workbook with a cycle opened from the command line warns of it; «ОК»,
    then «Циклические ссылки» lists both cells and a click on B1 goes there,
    the status bar naming the cycle, as the same presses draw it."""
    import openpyxl
    folder = w.home()
    name = "cyc.xlsx"
    wb = openpyxl.Workbook()
    wb.active["A1"], wb.active["B1"] = "=B1+1", "=A1"
    wb.save(os.path.join(folder, name))
    subprocess.run(["xdotool", "mousemove", str(REST[0]), str(REST[1])], env=server.tool_env(), check=False)
    first, closed, _ = w.ax_walk(server, folder, name, ["ОК"])
    _, on_tab, _ = w.ax_walk(server, folder, name, ["ОК", TAB])
    # The warning covers the first frame: the tab is placed by the frame after «ОК».
    tab = rect_of(closed, TAB)
    _, listed, _ = w.ax_walk(server, folder, name, ["ОК", TAB, "Циклические ссылки"])
    button = rect_of(on_tab, "Циклические ссылки")
    _, went, gone = w.ax_walk(server, folder, name, ["ОК", TAB, "Циклические ссылки", "Перейти: Sheet!B1"], "went.png")
    warned = any(n.startswith("Есть одна или несколько циклических ссылок") for n in first)
    rows = [n for _, n, _ in listed if n.startswith("Перейти: ")]
    w.check("opening a workbook with a cycle warns; the list names A1 and B1", warned and
            rows == ["Перейти: Sheet!A1", "Перейти: Sheet!B1"], (warned, rows))
    target = rect_of(listed, "Перейти: Sheet!B1")
    grid, bar = rect_of(went, "Лист «Sheet»"), rect_of(went, "Строка состояния")
    shot = None
    if target and button and tab and grid and bar and "ОК" in first:
        log = w.logged(server, [name], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            s.click(server, window, first["ОК"])
            s.click(server, window, tab)
            s.click(server, window, button)
            s.click(server, window, target)
            rest(server, window)
            shot = capture(server, window, os.path.join(folder, "shot.png"), like(gone, bar))
        log.end()
    w.check("clicked by xdotool, «Перейти: Sheet!B1» selects B1, the status bar naming the cycle, as the presses draw",
            grid is not None and bar is not None and same(shot, gone, grid) and same(shot, gone, bar),
            (target, shot is not None))
    shutil.rmtree(folder)


def main():
    return w.run_rows([dialog_rows, window_rows, cycle_row], tools=("Xvfb", "xdotool", "xprop", "import"))


if __name__ == "__main__":
    sys.exit(main())
