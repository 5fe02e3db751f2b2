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
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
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


def click(server, window, rect):
    x, y, width, height = rect
    subprocess.run(["xdotool", "mousemove", "--window", str(window), str(x + width // 2), str(y + height // 2),
                    "click", "1"], env=server.tool_env(), check=False)
    time.sleep(0.5)


def rows(server):
    folder = w.home()
    book(folder + "/o.xlsx")
    # Each rectangle from a run that pressed the names before it.
    first = w.ax_rects(server, folder, "o.xlsx")
    rects, missing = [], []
    if "Файл" not in first:
        missing.append("Файл")
    rects.append(first.get("Файл"))
    for pressed, name in STEPS:
        _, after, _ = w.ax_walk(server, folder, "o.xlsx", pressed)
        found = [r for _, n, r in after if n == name]
        if not found:
            missing.append(name)
        rects.append(found[0] if found else None)
    before = settings(folder + "/profile/settings.tsv")
    status = None
    if not missing:
        p = w.start(server, ["o.xlsx"], folder)
        window = w.find_window(server)
        if window:
            w.wait_for(lambda: (w.title(server, window) or "").startswith("o.xlsx"), timeout=30)
            for rect in rects:
                click(server, window, rect)
            w.keys(server, window, "ctrl+w")
            try:
                status = p.wait(timeout=20)
            except subprocess.TimeoutExpired:
                pass
        w.stop(p)
    got = settings(folder + "/profile/settings.tsv")
    w.check("«Параметры» by xdotool: three sheets, Enter to the left, no fill handle in the settings file",
            not missing and status == 0 and got.get("vizaza.new_vizaza") == "3" and got.get("vizaza.enter") == "left"
            and got.get("vizaza.fill_handle") == "off", (missing, status, before, got))
    # The dialog as a person sees it, open with a changed count: the window's
    # capture is the frame the program dumps as it ends.
    status, same, detail = None, False, missing
    if not missing:
        p = w.start(server, ["--quit-after", "10000", "--dump-frame", "open.png", "o.xlsx"], folder)
        window = w.window_of(w.first_line(p))
        if window:
            for rect in rects[:3]:
                click(server, window, rect)
            time.sleep(0.5)
            subprocess.run(["import", "-window", str(window), folder + "/open.cap.png"], env=server.tool_env())
        status, _, err = w.finish(p)
        if status == 0 and os.path.exists(folder + "/open.png") and os.path.exists(folder + "/open.cap.png"):
            dump, cap = w.pixels(folder + "/open.png"), w.pixels(folder + "/open.cap.png")
            same = dump.shape == cap.shape and (dump[:, :, :3] == cap[:, :, :3]).all()
        detail = (status, err[-300:])
    w.check("the options dialog opened by xdotool: import -window equals --dump-frame", same, detail)
    shutil.rmtree(folder)


def main():
    return w.run_rows([rows])


if __name__ == "__main__":
    sys.exit(main())
