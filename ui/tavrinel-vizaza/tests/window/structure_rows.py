#!/usr/bin/python3
"""Outlines and whole-row deletion in the real window, as a person
uses them: xdotool keys and clicks at the rectangles --ax-dump lists, Ctrl+S,
and the saved file read by openpyxl.

usage: structure_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import window_rows as w  # noqa: E402


def book(path, grouped=False):
    """A1:B9: a header and eight rows; rows 2 to 4 grouped when asked."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["Имя", "Число"])
    for i, name in enumerate(["в", "а", "г", "б", "е", "д", "ж", "з"]):
        ws.append([name, i + 1])
    if grouped:
        for r in (2, 3, 4):
            ws.row_dimensions[r].outlineLevel = 1
    wb.save(path)


def read(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    levels = {i: d.outlineLevel for i, d in ws.row_dimensions.items() if d.outlineLevel}
    hidden = sorted(i for i, d in ws.row_dimensions.items() if d.hidden)
    column = [ws.cell(row=r, column=1).value for r in range(1, 10)]
    return levels, hidden, column


def click(server, window, rect):
    x, y, width, height = rect
    log = w.live_log()
    if log:
        w.send_click_drawn(server, window, log, (x + width // 2, y + height // 2))
        return
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x + width // 2), str(y + height // 2),
                    "click", "1"], env=server.tool_env(), check=False)
    time.sleep(0.4)


def saved(server, window, name):
    w.keys(server, window, "ctrl+s")
    return w.wait_for(lambda: (w.title(server, window) or "").startswith(name + " —"), timeout=30)


def walk(server, folder, name, steps, reader=None):
    """Starts the window on the book, runs the steps (keys or clicks at the
    named rectangles of the first frame), saves and reads the file (by
    `reader` when given)."""
    rects = w.ax_rects(server, folder, name)
    log = w.logged(server, [name], folder)
    window = w.shown_window(server, log)
    missing = []
    done = False
    if window:
        w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
        # Each step once the frame that took the one before is shown.
        for kind, what in steps:
            if kind == "click":
                if what not in rects:
                    missing.append(what)
                    continue
                x, y, width, height = rects[what]
                w.send_click_drawn(server, window, log, (x + width // 2, y + height // 2))
            else:
                w.send_keys(server, window, log, *what.split())
        w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
        done = bool(saved(server, window, name))
    log.end()
    return done, missing, (reader or read)(os.path.join(folder, name))


def rows(server):
    folder = w.home()
    book(folder + "/g.xlsx")
    # The name box takes the rows, Alt+Shift+Right groups them.
    done, missing, (levels, _, _) = walk(server, folder, "g.xlsx", [
        ("click", "Поле имени"), ("keys", "A 2 colon X F D 4 Return"), ("keys", "alt+shift+Right")])
    w.check("Alt+Shift+Right groups rows 2 to 4 (openpyxl outline_level)",
            done and not missing and levels == {2: 1, 3: 1, 4: 1}, (done, missing, levels))
    book(folder + "/c.xlsx", grouped=True)
    done, missing, (levels, hidden, _) = walk(server, folder, "c.xlsx", [("click", "Скрыть детали строк 2–4")])
    w.check("the gutter's minus button hides rows 2 to 4",
            done and not missing and hidden == [2, 3, 4] and levels == {2: 1, 3: 1, 4: 1}, (done, missing, hidden))
    book(folder + "/l.xlsx", grouped=True)
    done, missing, (_, hidden, _) = walk(server, folder, "l.xlsx", [("click", "Показать уровни строк до 1")])
    w.check("the level button 1 hides the group's rows", done and not missing and hidden == [2, 3, 4],
            (done, missing, hidden))
    book(folder + "/d.xlsx")
    # Ctrl+- on a whole row deletes it without a dialog.
    done, missing, (_, _, column) = walk(server, folder, "d.xlsx", [
        ("click", "Поле имени"), ("keys", "A 3 colon X F D 3 Return"), ("keys", "ctrl+minus")])
    w.check("Ctrl+- deletes a selected whole row", done and not missing and column[:3] == ["Имя", "в", "г"],
            (done, missing, column))
    shutil.rmtree(folder)


def main():
    return w.run_rows([rows])


if __name__ == "__main__":
    sys.exit(main())
