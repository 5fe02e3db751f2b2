#!/usr/bin/python3
"""The header and footer editor in the real window, as a person uses it: the
print view's header button and «Настроить…», or «Вставка» and
«Колонтитулы», clicked by xdotool where --ax-dump puts them, the parts
clicked and filled by `xdotool type`, «ОК», «Назад» and Ctrl+S; openpyxl
reads the stored codes back, and the window's capture of the open editor
equals --dump-frame of the same run.

usage: header_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import data_tools_rows as d  # noqa: E402
import drawn as dr  # noqa: E402
import window_rows as w  # noqa: E402

NAME = "h.xlsx"
HEADER = "Верхний колонтитул"
PRINT_PATH = ["Файл", "Печать", HEADER + ": Нет", "Настроить…"]
RIBBON_PATH = ["Вставка", "Колонтитулы"]
# What a person types into each part, and the code the file keeps: "&P" is a
# field, an "&" standing alone stands for itself and is doubled.
TYPED = [("Слева", "Стр. &P"), ("Справа", "Смета & итог")]
CENTRE = "Отчёт "
STORED = {"left": "Стр. &P", "center": None, "right": "Смета && итог"}


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    for r in range(1, 81):
        wb.active.cell(row=r, column=1, value="строка %d" % r)
    wb.save(path)


def walks(path):
    """Each prefix of the clicks as a walk of its own, keyed by its last name."""
    return [(name, path[:i + 1]) for i, name in enumerate(path)]


def clicks_of(found, path):
    """The rectangles of the path's names, each from the frame after the names before it."""
    rects, missing = [], []
    for i, name in enumerate(path):
        where = found["first"] if i == 0 else found[path[i - 1]]
        if name in where:
            rects.append(where[name])
        else:
            missing.append(name)
    return rects, missing


def xtype(session, text):
    """The text typed, waited for by the frame that took its last letter
    (each letter one input)."""
    taken = session.log.taken
    # xdotool asks for the focused window first; no window manager gives one here, and it says so on stderr.
    subprocess.run(["xdotool", "type", "--window", str(session.window), "--delay", "60", text],
                   env=session.server.tool_env(), check=False, stderr=subprocess.DEVNULL)
    session.log.shown_after(taken + len(text))


def fill(session, editor):
    """Each part clicked and typed into."""
    for part, text in TYPED:
        session.at(editor[HEADER + ": " + part])
        xtype(session, text)


def ribbon_steps(session, rects, editor):
    """The ribbon's clicks, the parts typed, and a Russian centre ending in the sheet's field button."""
    for rect in rects:
        session.at(rect)
    fill(session, editor)
    session.at(editor[HEADER + ": В центре"])
    xtype(session, CENTRE)
    session.at(editor["Имя листа"])


def read_header(path):
    import openpyxl
    h = openpyxl.load_workbook(path).worksheets[0].oddHeader
    return {"left": h.left.text, "center": h.center.text, "right": h.right.text}


def print_view_row(server):
    folder = w.home()
    book(os.path.join(folder, NAME))
    found = d.plans(server, folder, NAME, walks(PRINT_PATH) + [("back", ["Файл", "Печать"])])
    rects, missing = clicks_of(found, PRINT_PATH)
    editor = found[PRINT_PATH[-1]]
    missing += [n for n in [HEADER + ": " + p for p, _ in TYPED] + ["ОК"] if n not in editor]
    missing += [] if "Назад" in found["back"] else ["Назад"]
    saved, got = False, None
    if not missing:
        session = d.Session(server, folder, NAME)
        if session.window:
            for rect in rects:
                session.at(rect)
            fill(session, editor)
            session.at(editor["ОК"])
            session.at(found["back"]["Назад"])
            saved = session.save()
        session.end()
        got = read_header(os.path.join(folder, NAME)) if saved else None
    w.check("the print view's «%s» → «Настроить…» by xdotool, parts typed, «ОК», Ctrl+S: openpyxl reads "
            "«Стр. &P» left and the lone ampersand doubled right" % HEADER,
            not missing and got == STORED, (missing, saved, got))
    shutil.rmtree(folder)


def ribbon_row(server):
    """Opened from the ribbon with a Russian part and a field button: the capture of the open editor equals its dump,
    and the same typing accepted and saved reads back."""
    folder = w.home()
    book(os.path.join(folder, NAME))
    found = d.plans(server, folder, NAME, walks(RIBBON_PATH))
    rects, missing = clicks_of(found, RIBBON_PATH)
    editor = found[RIBBON_PATH[-1]]
    wanted = [HEADER + ": " + p for p in ("Слева", "В центре", "Справа")] + ["Имя листа", "ОК"]
    missing += [n for n in wanted if n not in editor]
    same, detail = False, missing
    if not missing:
        # The editor left open: the window's capture against the frame dumped as the run ends.
        session = d.Session(server, folder, NAME, dump="open.png")
        shot = None
        if session.window:
            ribbon_steps(session, rects, editor)
            shot = session.still(os.path.join(folder, "open.cap.png"))
        status, _, err = session.finish()
        dump = os.path.join(folder, "open.png")
        if status == 0 and os.path.exists(dump):
            same = dr.same_pictures(shot, w.pixels(dump))
        detail = (session.window, status, err[-300:])
    w.check("«Вставка» → «Колонтитулы» by xdotool with typed parts: import -window of the open editor equals "
            "--dump-frame", same, detail)
    got, saved = None, False
    if not missing:
        session = d.Session(server, folder, NAME)
        if session.window:
            ribbon_steps(session, rects, editor)
            session.at(editor["ОК"])
            saved = session.save()
        session.end()
        got = read_header(os.path.join(folder, NAME)) if saved else None
    w.check("«Колонтитулы» from the ribbon: a Russian centre with the sheet's field button reads back as «Отчёт &A»",
            got == dict(STORED, center="Отчёт &A"), (missing, saved, got))
    shutil.rmtree(folder)


def keyboard_row(server):
    w.check("the Russian letters typed here are on the keyboard", server.bind_letters([t for _, t in TYPED] + [CENTRE]))


if __name__ == "__main__":
    sys.exit(w.run_rows([keyboard_row, print_view_row, ribbon_row],
                        tools=("Xvfb", "xdotool", "xprop", "xmodmap", "import")))
