#!/usr/bin/python3
"""The autofilter drop-down in the real window, as a person uses it: the
filter buttons clicked where --ax-dump puts them, a value unticked, a year
of dates unticked and a fill colour chosen in the panels they open (rows
clicked where the panel draws them under its button), Ctrl+S; then openpyxl
reads the saved filter and hidden rows, and LibreOffice Calc the rows it
hides in that file.

usage: filter_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import datetime
import os
import shutil
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import structure_rows as s  # noqa: E402
import window_rows as w  # noqa: E402

HERE = os.path.dirname(os.path.abspath(__file__))
PAID, WAITING, LATE = "C6EFCE", "FFEB9C", "FFC7CE"
ROWS = [
    ("Омск", datetime.datetime(2025, 11, 12), 100, "Оплачен", PAID),
    ("Тула", datetime.datetime(2025, 12, 5), 250, "Ожидает", WAITING),
    ("Орёл", datetime.datetime(2026, 1, 10), 75, "Оплачен", PAID),
    ("Самара", datetime.datetime(2026, 1, 15), 300, "Просрочен", LATE),
    ("Тула", datetime.datetime(2026, 2, 20), 120, "Оплачен", PAID),
    ("Омск", datetime.datetime(2026, 3, 3), 90, "Ожидает", WAITING),
    ("Орёл", datetime.datetime(2026, 3, 11), 60, "Оплачен", PAID),
    ("Самара", datetime.datetime(2026, 4, 25), 410, "Просрочен", LATE),
]
# Sheet rows hidden once Тула, the year 2025 and every fill but the paid one are out.
HIDDEN = [2, 3, 5, 6, 7, 9]

# The panel's geometry: rows every 26 px from 8 below its top, a separator
# of 8 after the third; the value list below the upper part (250, 276 with
# dates), the separator, the search box and the tick-all row; a colour
# sub-page's first row under its 42 px header and the group's 22 px title.
STEP, GAP_ROW = 26, 3


def book(path):
    import openpyxl
    from openpyxl.styles import PatternFill
    wb = openpyxl.Workbook()
    ws = wb.active
    ws.append(["Город", "Дата", "Сумма", "Статус"])
    for city, day, amount, status, fill in ROWS:
        ws.append([city, day, amount, status])
        ws.cell(row=ws.max_row, column=2).number_format = "DD.MM.YYYY"
        ws.cell(row=ws.max_row, column=4).fill = PatternFill("solid", fgColor=fill)
    ws.auto_filter.ref = "A1:D9"
    wb.save(path)


def read(path):
    import openpyxl
    ws = openpyxl.load_workbook(path).worksheets[0]
    hidden = sorted(i for i, d in ws.row_dimensions.items() if d.hidden)
    columns = {}
    for fc in ws.auto_filter.filterColumn:
        entry = {}
        if fc.filters is not None:
            entry["values"] = sorted(fc.filters.filter or [])
            entry["years"] = sorted(g.year for g in fc.filters.dateGroupItem or [] if g.dateTimeGrouping == "year")
        if fc.colorFilter is not None:
            entry["colour"] = fc.colorFilter.cellColor is not False
        columns[fc.colId] = entry
    return ws.auto_filter.ref, columns, hidden


def office_hidden(path):
    """The sheet rows LibreOffice Calc shows hidden in the file."""
    sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "kernel", "testing"))
    from office_uno import connect, prop
    import uno
    office, desktop = connect(tempfile.mkdtemp(), "vizaza_filter_rows")
    try:
        doc = desktop.loadComponentFromURL(uno.systemPathToFileUrl(path), "_blank", 0, (prop("Hidden", True),))
        rows = doc.Sheets.getByIndex(0).Rows
        out = [r + 1 for r in range(0, 9) if not rows.getByIndex(r).IsVisible]
        doc.close(True)
        return out
    finally:
        office.terminate()


def panel_origin(button):
    """The panel's top-left under its button (the window is wide enough that
    no edge moves it)."""
    x, y, _, height = button
    return max(x, 8), y + height + 2


def at(origin, dx, dy):
    return (origin[0] + dx, origin[1] + dy, 1, 1)


def menu_row(origin, index):
    """A main-page row's centre."""
    return at(origin, 60, 8 + STEP * index + (8 if index >= GAP_ROW else 0) + 12)


def tree_row(origin, index, dates):
    return at(origin, 60, (276 if dates else 250) + 8 + 30 + 26 + STEP * index + 12)


def rows(server):
    folder = w.home()
    name = "f.xlsx"
    book(os.path.join(folder, name))
    rects = w.ax_rects(server, folder, name)
    buttons = ["Фильтр: Город", "Фильтр: Дата", "Фильтр: Статус"]
    missing = [n for n in buttons if n not in rects]
    done = False
    if not missing:
        city, date, status = (panel_origin(rects[n]) for n in buttons)
        log = w.logged(server, [name], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith(name), timeout=30)
            # Омск, Орёл, Самара, Тула: Тула unticked.
            s.click(server, window, rects[buttons[0]])
            s.click(server, window, tree_row(city, 3, False))
            w.keys(server, window, "Escape")
            # 2025 shut, 2026 open: the year row first.
            s.click(server, window, rects[buttons[1]])
            s.click(server, window, tree_row(date, 0, True))
            w.keys(server, window, "Escape")
            # "Фильтр по цвету", then the most frequent fill of the rows shown.
            s.click(server, window, rects[buttons[2]])
            s.click(server, window, menu_row(status, 3))
            s.click(server, window, at(status, 60, 42 + 22 + 12))
            w.wait_for(lambda: "•" in (w.title(server, window) or ""), timeout=15)
            done = bool(s.saved(server, window, name))
        log.end()
    path = os.path.join(folder, name)
    ref, columns, hidden = read(path) if done else (None, {}, None)
    w.check("the drop-down's ticks and colour save the filter (openpyxl auto_filter.ref, filterColumn, hidden rows)",
            done and ref == "A1:D9" and columns.get(0, {}).get("values") == ["Омск", "Орёл", "Самара"] and
            columns.get(1, {}).get("years") == [2026] and columns.get(3, {}).get("colour") is True and
            hidden == HIDDEN, (missing, done, ref, columns, hidden))
    w.office_row("LibreOffice Calc hides the same rows in the saved file", calc_hides, [path] if done else [])
    shutil.rmtree(folder)


def calc_hides(folder, files):
    try:
        import uno  # noqa: F401
        office = office_hidden(files[0]) if files and os.path.exists(files[0]) else None
    except ImportError:
        office = "no python3-uno"
    return office == HIDDEN, (office, HIDDEN)


def main():
    return w.run_rows([rows])


if __name__ == "__main__":
    sys.exit(main())
