#!/usr/bin/python3
"""Protection in the real window, as a person sets it: «Рецензирование» and
its three protection commands clicked by xdotool where --ax-dump puts them,
a range added with a typed password, the workbook's structure and the sheet
protected with a typed and repeated password and one more permission
ticked, Ctrl+S; openpyxl reads the protection back, each hash recomputed by
python's hashlib, and the file holds no password in clear. With the
sheet's dialog left open over a typed password, the window's capture equals
the frame it dumps, and its last accessibility dump names the field but no
password.

usage: protect_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys
import zipfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import audit_rows as a  # noqa: E402
import data_tools_rows as d  # noqa: E402
import drawn as dr  # noqa: E402
import window_rows as w  # noqa: E402

NAME = "p.xlsx"
TAB = "Рецензирование"
SHEET, BOOK, RANGES = "Защитить лист", "Защитить книгу", "Разрешить изменение диапазонов"
PASSWORD = "Plan-2027"
RANGE_PASSWORD = "Fakt-77"
FORMAT = "Форматировать ячейки"
READER = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "app", "read_rules.py")


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = "План"
    wb.active["B2"] = 5
    wb.save(path)


def read(path, password):
    """read_rules.py's lines about the protection, for that password."""
    out = subprocess.run(["/usr/bin/python3", READER, path, password], capture_output=True, text=True).stdout
    return [line for line in out.splitlines() if line.split(" ")[0] in ("sheet", "sheet-hash", "book", "book-hash",
                                                                        "range")]


def clear_text(path):
    """The passwords' own texts anywhere in the unpacked file."""
    found = []
    with zipfile.ZipFile(path) as z:
        for n in z.namelist():
            data = z.read(n)
            found += [(n, p) for p in (PASSWORD, RANGE_PASSWORD) if p.encode() in data or p.encode("utf-16-le") in data]
    return found


def protect_row(server):
    folder = w.home()
    book(os.path.join(folder, NAME))
    found = d.plans(server, folder, NAME, [("tab", [TAB]), ("sheet", [TAB, SHEET])])
    wanted = [("first", TAB), ("tab", RANGES), ("tab", BOOK), ("tab", SHEET), ("first", "Поле имени"),
              ("sheet", FORMAT)]
    missing = [name for key, name in wanted if name not in found.get(key, {})]
    saved, lines, clear = False, None, None
    if not missing:
        session = d.Session(server, folder, NAME)
        if session.window:
            # B2:C4 selected, then a range over it behind its own password.
            session.at(found["first"]["Поле имени"])
            session.type("B2:C4")
            session.keys("Return")
            session.at(found["first"][TAB])
            # By keys: Tab from the name past the cells to the password,
            # Enter adds, Escape closes.
            session.at(found["tab"][RANGES])
            session.keys("Tab", "Tab")
            session.type(RANGE_PASSWORD)
            session.keys("Return")
            session.keys("Escape")
            # The structure: the password, Enter, the same again, Enter.
            session.at(found["tab"][BOOK])
            session.type(PASSWORD)
            session.keys("Return")
            session.type(PASSWORD)
            session.keys("Return")
            # The sheet, with formatting cells allowed beside both selections.
            # A click the window takes while the last dialog's frame is still
            # to come is lost; a second one lands on the open dialog's layer.
            dr.settle(session.log)
            session.at(found["tab"][SHEET])
            session.at(found["tab"][SHEET])
            session.type(PASSWORD)
            session.at(found["sheet"][FORMAT])
            session.keys("Return")
            session.type(PASSWORD)
            session.keys("Return")
            a.rest(server, session.window)
            saved = session.save()
        session.end()
        path = os.path.join(folder, NAME)
        if saved:
            lines, clear = read(path, PASSWORD), clear_text(path)
    expected = [
        "sheet 1 selectLockedCells=0 selectUnlockedCells=0 formatCells=0 formatColumns=1 formatRows=1 "
        "insertColumns=1 insertRows=1 insertHyperlinks=1 deleteColumns=1 deleteRows=1 sort=1 autoFilter=1 "
        "pivotTables=1 objects=1 scenarios=1",
        "sheet-hash salt16 spins100000 match",
        "book 1",
        "book-hash salt16 spins100000 match",
        # The range's hash is of its own password, not the sheet's.
        "range Диапазон1 B2:C4 salt16 spins100000 differs",
    ]
    w.check("«%s»: «%s» with a typed password, «%s» and «%s» each typed twice, «%s» ticked, Ctrl+S: openpyxl "
            "reads the protection, SHA-512 at 100,000 spins with 16-byte salts as hashlib recomputes them"
            % (TAB, RANGES, BOOK, SHEET, FORMAT), not missing and lines == expected, (missing, saved, lines))
    ranges = read(os.path.join(folder, NAME), RANGE_PASSWORD) if saved else None
    w.check("the range's hash is its own password's", bool(ranges) and
            "range Диапазон1 B2:C4 salt16 spins100000 match" in ranges, ranges)
    w.check("no password stands in clear in the saved file", saved and clear == [], clear)
    shutil.rmtree(folder)


def open_dialog_row(server):
    folder = w.home()
    book(os.path.join(folder, NAME))
    found = d.plans(server, folder, NAME, [("tab", [TAB])])
    missing = [name for key, name in [("first", TAB), ("tab", SHEET)] if name not in found.get(key, {})]
    same, listed, clear, detail = False, False, True, missing
    if not missing:
        session = d.Session(server, folder, NAME, dump="open.png", ax=True)
        window = session.window
        cap = os.path.join(folder, "open.cap.png")
        shot = None
        if window:
            session.at(found["first"][TAB])
            session.at(found["tab"][SHEET])
            session.type(PASSWORD)
            shot = session.still(cap)
        status, out, err = session.finish()
        dump = os.path.join(folder, "open.png")
        if status == 0 and os.path.exists(dump):
            same = dr.same_pictures(shot, w.pixels(dump))
        last = [line for line in out.splitlines() if line.startswith("ax-last: ")]
        listed = any("«Пароль для снятия защиты (необязательно)»" in line for line in last)
        clear = PASSWORD in out or PASSWORD in err
        detail = (window, status, len(last), err[-300:])
    w.check("«%s» open over a password typed by xdotool: import -window equals --dump-frame" % SHEET, same, detail)
    w.check("the last --ax-dump lists the password field and no password's characters", listed and not clear,
            detail)
    shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(w.run_rows([protect_row, open_dialog_row], tools=("Xvfb", "xdotool", "xprop", "import")))
