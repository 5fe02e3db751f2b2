#!/usr/bin/python3
"""The workbook comparison in the real window, as a person uses it:
«Рецензирование», «Сравнить книги», the other workbook's row in the file
dialog and «Открыть» clicked by xdotool where --ax-dump puts them. The
report's rows (named in the dump of the same presses) equal a cell-by-cell
comparison of openpyxl's reading of both files, the window's capture of the
open report equals --dump-frame, and a click on a row selects its cell: a
value typed there and saved by Ctrl+S lands in that cell.

usage: compare_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import data_tools_rows as d  # noqa: E402
import drawn as dr  # noqa: E402
import header_rows as h  # noqa: E402
import window_rows as w  # noqa: E402

OURS, THEIRS = "текущая.xlsx", "прежняя.xlsx"
PATH = ["Рецензирование", "Сравнить книги", THEIRS, "Открыть"]
LABELS = {"value": "Значение", "formula": "Формула", "added": "Добавлено", "removed": "Удалено",
          "new sheet": "Новый лист", "no sheet": "Нет листа"}


def books(folder):
    """Two versions of a small book: a changed number and text, a changed
    formula, a cell added and one removed, a sheet each has alone, and
    cells that stay."""
    import openpyxl
    old = openpyxl.Workbook()
    ws = old.active
    ws.title = "Итоги"
    ws["A1"], ws["B1"], ws["A2"], ws["B2"], ws["C3"] = "Статья", "Сумма", "Аренда", 1200, "=B2*2"
    ws["A4"], ws["D5"] = "убрать", 7
    old.create_sheet("Черновик")["A1"] = "старый"
    old.save(os.path.join(folder, THEIRS))
    new = openpyxl.Workbook()
    ws = new.active
    ws.title = "Итоги"
    ws["A1"], ws["B1"], ws["A2"], ws["B2"], ws["C3"] = "Статья", "Сумма", "Аренда, склад", 1350, "=B2*3"
    ws["D5"], ws["E6"] = 7, "новое"
    new.create_sheet("План")["A1"] = "новый"
    new.save(os.path.join(folder, OURS))


def text(v):
    return "" if v is None else str(v)


def differences(folder):
    """The report's rows as a python comparison of openpyxl's reading: this
    book's sheets in order, their cells row by row, then the other's sheets
    this one lacks."""
    import openpyxl
    theirs = openpyxl.load_workbook(os.path.join(folder, THEIRS))
    ours = openpyxl.load_workbook(os.path.join(folder, OURS))
    rows = []
    for ws in ours.worksheets:
        if ws.title not in theirs.sheetnames:
            rows.append("%s: %s" % (LABELS["new sheet"], ws.title))
            continue
        other = theirs[ws.title]
        cells = {}
        for sheet, side in ((other, 0), (ws, 1)):
            for row in sheet.iter_rows():
                for c in row:
                    if c.value is not None:
                        cells.setdefault((c.row, c.column), ["", ""])[side] = text(c.value)
        for (r, col), (old, now) in sorted(cells.items()):
            if old == now:
                continue
            kind = ("added" if not old else "removed" if not now else
                    "formula" if old.startswith("=") or now.startswith("=") else "value")
            where = "%s!%s%d" % (ws.title, openpyxl.utils.get_column_letter(col), r)
            rows.append("%s: %s %s → %s" % (LABELS[kind], where, old or "(пусто)", now or "(пусто)"))
    for name in theirs.sheetnames:
        if name not in ours.sheetnames:
            rows.append("%s: %s" % (LABELS["no sheet"], name))
    return rows


def listed(after):
    return [n for _, n, _ in after if n.split(": ", 1)[0] in LABELS.values()]


def rows(server):
    folder = w.home()
    books(folder)
    want = differences(folder)
    found = d.plans(server, folder, OURS, h.walks(PATH))
    rects, missing = h.clicks_of(found, PATH)
    # The report of the same presses, read from their dump.
    _, after, _ = dr.walk(server, folder, OURS, PATH)
    got = listed(after)
    w.check("«Сравнить книги» with «%s»: the report lists what openpyxl's reading of the two files differs in" % THEIRS,
            not missing and got == want, (missing, got, want))
    report = found[PATH[-1]]
    row = next((n for n in report if n.startswith(LABELS["value"] + ": Итоги!B2")), None)
    same, detail = False, (missing, row)
    if not missing:
        session = d.Session(server, folder, OURS, dump="open.png")
        cap = os.path.join(folder, "open.cap.png")
        shot = None
        if session.window:
            for rect in rects:
                session.at(rect)
            shot = session.still(cap)
        status, _, err = session.finish()
        dump = os.path.join(folder, "open.png")
        if status == 0 and os.path.exists(dump):
            same = dr.same_pictures(shot, w.pixels(dump))
        detail = (session.window, status, err[-300:])
        # The pictures would be rows of the file dialog the next run clicks in.
        for picture in (dump, cap):
            if os.path.exists(picture):
                os.remove(picture)
    w.check("the comparison report opened by xdotool: import -window equals --dump-frame", same, detail)
    saved, value = False, None
    if not missing and row:
        session = d.Session(server, folder, OURS)
        if session.window:
            for rect in rects:
                session.at(rect)
            session.at(report[row])
            session.keys("9", "9", "Return")
            saved = session.save()
        session.end()
        import openpyxl
        value = openpyxl.load_workbook(os.path.join(folder, OURS))["Итоги"]["B2"].value if saved else None
    w.check("a click on the report's B2 row selects B2: 99 typed there is saved in B2", value == 99,
            (row, saved, value))
    shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(w.run_rows([rows], tools=("Xvfb", "xdotool", "xprop", "import")))
