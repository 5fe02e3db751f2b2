#!/usr/bin/python3
"""Text import in the real window, as a person uses it: «Данные», «Из
текста/CSV…», the file's row in the file dialog and «Открыть», then the
import dialog's encoding and separator and «Импортировать», each clicked by
xdotool where --ax-dump puts it, and Ctrl+S. The same table in four
encodings (written by import_fixtures.py) is imported into four sheets,
which openpyxl reads back equal to python's csv reading of the decoded
text; the window's capture of the open import dialog equals --dump-frame.
A path pasted into the file dialog and Enter import the same way.

usage: csv_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import csv
import io
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import data_tools_rows as d  # noqa: E402
import drawn as dr  # noqa: E402
import import_fixtures as fixtures  # noqa: E402
import window_rows as w  # noqa: E402

NAME = "книга.xlsx"
OPEN = ["Данные", "Из текста/CSV…"]
DETECTED = " (определено)"
SEPARATOR = "Точка с запятой"
IMPORT = "Импортировать"


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active.title = "Лист1"
    wb.active["A1"] = "было"
    wb.save(path)


def expected(path, codec):
    """python's csv reading of the decoded file, each field typed as the
    import types it: digits a number unless a leading zero keeps them text,
    an empty field no cell."""
    raw = open(path, "rb").read().decode(codec).lstrip("\ufeff")
    cells = {}
    for r, row in enumerate(csv.reader(io.StringIO(raw, newline=""), delimiter=";"), start=1):
        for c, field in enumerate(row, start=1):
            if field == "":
                continue
            number = field.isdigit() and not (len(field) > 1 and field.startswith("0"))
            cells[(r, c)] = int(field) if number else field
    return cells


def read_sheet(ws):
    return {(c.row, c.column): c.value for row in ws.iter_rows() for c in row if c.value is not None}


def choice(nodes, name):
    """The encoding's button, marked or not as the one detected."""
    return nodes.get(name) or nodes.get(name + DETECTED)


def path_of(csv_name):
    return OPEN + [csv_name, "Открыть"]


def plan(server, folder):
    """For each file the rectangles of its clicks, or the names missing."""
    walks = [(n, OPEN[:i + 1]) for i, n in enumerate(OPEN)]
    for stem, _, _, _ in fixtures.ENCODINGS:
        walks.append((stem + ":row", path_of(stem + ".csv")[:3]))
        walks.append((stem, path_of(stem + ".csv")))
    found = d.plans(server, folder, NAME, walks)
    plans, missing = {}, []
    for stem, _, encoding, _ in fixtures.ENCODINGS:
        dialog = found[stem]
        clicks = [found["first"].get(OPEN[0]), found[OPEN[0]].get(OPEN[1]), found[OPEN[1]].get(stem + ".csv"),
                  found[stem + ":row"].get("Открыть"), choice(dialog, encoding), dialog.get(SEPARATOR),
                  dialog.get(IMPORT)]
        if None in clicks:
            missing.append((stem, clicks.index(None)))
        plans[stem] = clicks
    return plans, missing


def rows(server):
    import openpyxl
    folder = w.home()
    book(os.path.join(folder, NAME))
    fixtures.write(folder)
    plans, missing = plan(server, folder)
    w.check("the file dialog and the import dialog list each file's row, its encoding, «%s» and «%s»"
            % (SEPARATOR, IMPORT), not missing, missing)
    if missing:
        shutil.rmtree(folder)
        return
    # The KOI8-R file's dialog with its encoding chosen, left open.
    koi8 = fixtures.ENCODINGS[3][0]
    session = d.Session(server, folder, NAME, dump="open.png")
    window = session.window
    cap = os.path.join(folder, "open.cap.png")
    shot = None
    if window:
        for rect in plans[koi8][:5]:
            session.at(rect)
        shot = session.still(cap)
    status, _, err = session.finish()
    dump = os.path.join(folder, "open.png")
    same = status == 0 and os.path.exists(dump) and dr.same_pictures(shot, w.pixels(dump))
    # The pictures would be rows of the file dialog the next run clicks in.
    for picture in (dump, cap):
        if os.path.exists(picture):
            os.remove(picture)
    w.check("the import dialog of the KOI8-R file opened by xdotool: import -window equals --dump-frame", same,
            (window, status, err[-300:]))
    # All four imported in one window, each to a sheet named after its file, and saved.
    session = d.Session(server, folder, NAME)
    saved = False
    if session.window:
        for stem, _, _, _ in fixtures.ENCODINGS:
            for rect in plans[stem]:
                session.at(rect)
        saved = session.save()
    session.end()
    wb = openpyxl.load_workbook(os.path.join(folder, NAME)) if saved else None
    w.check("four imports and Ctrl+S keep the book's own sheet and add one sheet a file",
            wb is not None and wb.sheetnames == ["Лист1"] + [s for s, _, _, _ in fixtures.ENCODINGS] and
            wb["Лист1"]["A1"].value == "было", wb and wb.sheetnames)
    for stem, codec, encoding, _ in fixtures.ENCODINGS:
        want = expected(os.path.join(folder, stem + ".csv"), codec)
        got = read_sheet(wb[stem]) if wb is not None and stem in wb.sheetnames else None
        w.check("%s imported by clicks: openpyxl reads python's csv reading of the decoded file" % encoding,
                got == want, (got, want))
    shutil.rmtree(folder)


def pasted_row(server):
    """The open dialog has no name to type into: a path pasted by Ctrl+V
    (xclip owning the clipboard) opens the file, and Enter imports it."""
    import openpyxl
    folder = w.home()
    book(os.path.join(folder, NAME))
    fixtures.write(folder)
    stem, codec = fixtures.ENCODINGS[2][:2]
    found = d.plans(server, folder, NAME, [(n, OPEN[:i + 1]) for i, n in enumerate(OPEN)])
    clicks = [found["first"].get(OPEN[0]), found[OPEN[0]].get(OPEN[1])]
    saved = False
    if None not in clicks:
        owner = w.xclip_owner(server, os.path.join(folder, stem + ".csv").encode())
        session = d.Session(server, folder, NAME)
        if session.window:
            for rect in clicks:
                session.at(rect)
            session.keys("ctrl+v")
            session.keys("Return")
            saved = session.save()
        session.end()
        owner.kill()
        owner.wait()
    wb = openpyxl.load_workbook(os.path.join(folder, NAME)) if saved else None
    got = read_sheet(wb[stem]) if wb is not None and stem in wb.sheetnames else None
    want = expected(os.path.join(folder, stem + ".csv"), codec)
    w.check("a Windows-1251 file's path pasted into the import's file dialog and Enter: openpyxl reads python's csv "
            "reading of it", got == want, (clicks, saved, wb and wb.sheetnames, got))
    shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(w.run_rows([rows, pasted_row], tools=("Xvfb", "xdotool", "xprop", "xclip", "import")))
