#!/usr/bin/python3
"""Workbooks that do not open, in the real window: the failure screen over
a truncated one, its details copied by a click (read back by xclip) and
Escape closing it; one whose formulas failed offers the repair review.

usage: import_rows.py PROGRAM FONTS PEER

One program start a row; prints one line a row and ends with 1 when any row
fails, 77 when the X tools are missing.
"""
import os
import shutil
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import drawn as d  # noqa: E402
import window_rows as w  # noqa: E402

FIXTURE = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "data", "failed-formulas.xlsx")
COPY = "Копировать подробности"


def clipboard(server):
    try:
        r = subprocess.run(["xclip", "-selection", "clipboard", "-o"], capture_output=True, env=server.tool_env(),
                           timeout=5)
    except subprocess.TimeoutExpired:
        return None
    return r.stdout.decode("utf-8", "replace") if r.returncode == 0 and r.stdout else None


def damaged_row(server):
    folder = w.home()
    data = open(FIXTURE, "rb").read()
    with open(folder + "/обрезан.xlsx", "wb") as f:
        f.write(data[: len(data) // 2])
    rects = d.rects(server, folder, "обрезан.xlsx")
    log, window = w.timed_logged(server, ["--ax-dump", "обрезан.xlsx"], folder)
    copied = None
    if window and COPY in rects:
        # The failure screen is up once the opening's frames are done.
        d.settle(log)
        x, y, width, height = rects[COPY]
        w.send_click_drawn(server, window, log, (x + width // 2, y + height // 2))
        copied = w.wait_for(lambda: clipboard(server), timeout=10)
        w.send_keys(server, window, log, "Escape")
        d.settle(log)
    status, out = w.closed(server, log, window, folder)
    err = "".join(log.errors)
    w.check("a truncated workbook opens to the failure screen and its details reach the clipboard",
            copied is not None and "обрезан.xlsx" in copied and copied in err,
            (sorted(rects)[:40], repr(copied), status, err[-600:]))
    # The dump of the last frame: the screen closed.
    last = [line for line in out.splitlines() if line.startswith("ax-last: ")]
    w.check("Escape closes the failure screen", status == 0 and last and not any("«" + COPY + "»" in line for line in last),
            out[-600:])
    shutil.rmtree(folder)


def formulas_row(server):
    folder = w.home()
    shutil.copyfile(FIXTURE, folder + "/Расчёт.xlsx")
    rects = d.rects(server, folder, "Расчёт.xlsx")
    w.check("a workbook whose formulas failed to import opens to the screen with its repair review offered",
            COPY in rects and "Просмотреть исправления…" in rects and "Понятно" in rects, sorted(rects)[:40])
    shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(w.run_rows([damaged_row, formulas_row], tools=("Xvfb", "xdotool", "xprop", "xclip")))
