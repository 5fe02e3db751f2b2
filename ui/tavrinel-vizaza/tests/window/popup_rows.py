#!/usr/bin/python3
"""The ribbon's number-format pop-up in the real window, as a person uses it:
for each of its first eleven rows a cell chosen in the name box, the
"Формат числа" button clicked where --ax-dump puts it, the row clicked where
the pop-up draws it under the button, then Ctrl+S and openpyxl's
number_format of each saved cell.

usage: popup_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import sys
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

# The pop-up's rows in order, with the code each applies ("" is General).
CODES = [
    ("Общий", ""),
    ("Числовой", "#,##0.00"),
    ("Денежный", "#,##0.00 ₽"),
    ("Финансовый", '_-* #,##0.00 ₽_-;-* #,##0.00 ₽_-;_-* "-"?? ₽_-;_-@_-'),
    ("Краткая дата", "dd.mm.yyyy"),
    ("Длинный формат даты", "d mmmm yyyy"),
    ("Время", "h:mm:ss"),
    ("Процентный", "0%"),
    ("Дробный", "# ?/?"),
    ("Экспоненциальный", "0.00E+00"),
    ("Текстовый", "@"),
]
OPENER = "Формат числа: меню"
# Static menus: the first row 2 px under the opener plus 8, each 28 px high.
ROW_TOP, ROW = 10, 28


def book(path):
    """A1:A11: one number each, a date's serial with a time of day."""
    import openpyxl
    wb = openpyxl.Workbook()
    ws = wb.active
    for r in range(1, len(CODES) + 1):
        ws.cell(row=r, column=1, value=46022.5 + r)
    wb.save(path)


def formats(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    return [ws.cell(row=r, column=1).number_format for r in range(1, len(CODES) + 1)]


def row_rect(opener, index):
    x, y, width, height = opener
    return (x + 4, y + height + ROW_TOP + ROW * index, 120, ROW)


def rows(server):
    folder = w.home()
    name = "n.xlsx"
    book(os.path.join(folder, name))
    rects = w.ax_rects(server, folder, name)
    missing = [n for n in (OPENER, "Поле имени") if n not in rects]
    done = False
    if not missing:
        p = w.start(server, [name], folder)
        window = w.find_window(server)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            for i in range(len(CODES)):
                s.click(server, window, rects["Поле имени"])
                w.keys(server, window, "A", *str(i + 1), "Return")
                time.sleep(0.3)
                s.click(server, window, rects[OPENER])
                s.click(server, window, row_rect(rects[OPENER], i))
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        w.stop(p)
    got = formats(os.path.join(folder, name)) if done else None
    expected = ["General" if code == "" else code for _, code in CODES]
    w.check("the number-format pop-up's eleven rows format A1:A11 (openpyxl number_format is each row's code)",
            done and got == expected, (missing, done, list(zip(expected, got or []))))
    shutil.rmtree(folder)


def main():
    missing = [t for t in ("Xvfb", "xdotool", "xprop") if not shutil.which(t)]
    if missing:
        print("skipped: no " + " ".join(missing))
        return 77
    server = w.Server()
    try:
        rows(server)
    finally:
        server.end()
    return 1 if w.failures else 0


if __name__ == "__main__":
    sys.exit(main())
