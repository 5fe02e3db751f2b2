#!/usr/bin/python3
"""The options dialog in the real window as a person uses it: «Файл»,
«Параметры», a few choices and «ОК» clicked by xdotool at the rectangles
--ax-dump gives, then the settings file read by a plain reader.

usage: options_rows.py PROGRAM FONTS PEER

Prints one line a row and ends with 1 when any row fails, 77 when the X
tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawn as d  # noqa: E402
import window_rows as w  # noqa: E402

STEPS = [(["Файл"], "Параметры"), (["Файл", "Параметры"], "Больше листов"),
         (["Файл", "Параметры"], "Больше листов"), (["Файл", "Параметры"], "Направление: Влево"),
         (["Файл", "Параметры"], "Разрешить маркер заполнения и перетаскивание ячеек"),
         (["Файл", "Параметры"], "ОК")]


def book(path):
    import openpyxl
    wb = openpyxl.Workbook()
    wb.active["A1"] = "не трогать"
    wb.save(path)


def settings(path):
    values = {}
    if os.path.exists(path):
        with open(path, encoding="utf-8") as f:
            for line in f.read().splitlines():
                key, _, value = line.partition("\t")
                values[key] = value
    return values


def click(server, window, log, rect):
    x, y, width, height = rect
    w.send_click_drawn(server, window, log, (x + width // 2, y + height // 2))


def rows(server):
    folder = w.home()
    book(folder + "/o.xlsx")
    # Each rectangle from a run that pressed the names before it.
    first = d.rects(server, folder, "o.xlsx")
    rects, missing = [], []
    if "Файл" not in first:
        missing.append("Файл")
    rects.append(first.get("Файл"))
    for pressed, name in STEPS:
        _, after, _ = d.walk(server, folder, "o.xlsx", pressed)
        found = [r for _, n, r in after if n == name]
        if not found:
            missing.append(name)
        rects.append(found[0] if found else None)
    before = settings(folder + "/profile/settings.tsv")
    status = None
    if not missing:
        log = w.logged(server, ["o.xlsx"], folder)
        window = w.shown_window(server, log)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith("o.xlsx"), timeout=30)
            for rect in rects:
                click(server, window, log, rect)
            w.keys(server, window, "ctrl+w")
            try:
                status = log.proc.wait(timeout=30)
            except subprocess.TimeoutExpired:
                pass
        log.end()
    got = settings(folder + "/profile/settings.tsv")
    w.check("«Параметры» by xdotool: three sheets, Enter to the left, no fill handle in the settings file",
            not missing and status == 0 and got.get("vizaza.new_vizaza") == "3" and got.get("vizaza.enter") == "left"
            and got.get("vizaza.fill_handle") == "off", (missing, status, before, got))
    # The dialog as a person sees it, open with a changed count: the window's
    # capture is the frame the program dumps as it ends.
    status, same, detail = None, False, missing
    if not missing:
        log, window = w.timed_logged(server, ["--dump-frame", "open.png", "o.xlsx"], folder)
        shot = None
        if window:
            for rect in rects[:3]:
                click(server, window, log, rect)
            shot = d.still(server, window, log, folder + "/open.cap.png")
        status, out = w.closed(server, log, window, folder, asks=True)
        if status == 0 and os.path.exists(folder + "/open.png"):
            same = d.same_pictures(w.pixels(folder + "/open.png"), shot)
        detail = (status, out[-300:])
    w.check("the options dialog opened by xdotool: import -window equals --dump-frame", same, detail)
    shutil.rmtree(folder)


def main():
    return w.run_rows([rows])


if __name__ == "__main__":
    sys.exit(main())
