#!/usr/bin/python3
"""The ribbon's conditional-format menu in the real window, as a person uses
it: A1:A5 chosen in the name box, "Условный формат: меню" clicked where
--ax-dump puts it, then "Больше…" with 2 typed and Enter, "Повторяющиеся
значения", and "Цветовые шкалы ▸" with its first tile, each clicked where
the pop-up draws it under the button; Ctrl+S, then openpyxl's reading of the
sheet's conditional formats.

usage: cond_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

OPENER = "Условный формат: меню"
# The menu's first row 2 px under the opener plus 8, each 28 px high; the
# gallery's first tile 8 px into the pop-up, 44 px square.
ROW_TOP, ROW = 10, 28
GREATER, DUPLICATES, SCALES = 0, 5, 10


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for r, v in enumerate([1, 3, 3, 5, 8], start=1):
        ws.cell(row=r, column=1, value=v)
    wb.save(path)


def rules(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    out = []
    for cf in ws.conditional_formatting:
        for r in cf.rules:
            out.append((str(cf.sqref), r.type, r.operator, list(r.formula or [])))
    return sorted(out)


def row_rect(opener, index):
    x, y, width, height = opener
    return (x + 4, y + height + ROW_TOP + ROW * index, 120, ROW)


def first_tile(opener):
    x, y, width, height = opener
    return (x + 8, y + height + 2 + 8, 44, 44)


def rows(server):
    folder = w.home()
    name = "c.xlsx"
    book(os.path.join(folder, name))
    rects = w.ax_rects(server, folder, name)
    missing = [n for n in (OPENER, "Поле имени") if n not in rects]
    done = False
    if not missing:
        log = w.logged(server, [name], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            s.click(server, window, rects["Поле имени"])
            w.send_keys(server, window, log, "A", "1", "colon", "A", "5", "Return")
            s.click(server, window, rects[OPENER])
            s.click(server, window, row_rect(rects[OPENER], GREATER))
            w.send_keys(server, window, log, "2", "Return")
            s.click(server, window, rects[OPENER])
            s.click(server, window, row_rect(rects[OPENER], DUPLICATES))
            s.click(server, window, rects[OPENER])
            s.click(server, window, row_rect(rects[OPENER], SCALES))
            s.click(server, window, first_tile(rects[OPENER]))
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        log.end()
    got = rules(os.path.join(folder, name)) if done else None
    expected = sorted([
        ("A1:A5", "cellIs", "greaterThan", ["2"]),
        ("A1:A5", "duplicateValues", None, []),
        ("A1:A5", "colorScale", None, []),
    ])
    w.check("the conditional-format menu adds a greater-than, a duplicates and a colour-scale rule over A1:A5 "
            "(openpyxl reads their types, operator and formula)", done and got == expected, (missing, done, got))
    shutil.rmtree(folder)


def main():
    return w.run_rows([rows])


if __name__ == "__main__":
    sys.exit(main())
