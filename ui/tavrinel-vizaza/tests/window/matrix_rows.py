#!/usr/bin/python3
"""Big formula books made by openpyxl at test time, opened from the command
line: sheets of 300 × 300 =MMULT(a row of the sheet before, a column of M)
with no stored values. The window's first frame comes soon after the start,
and within a second of it the status bar shows the recalculation's progress
as "Пересчёт: N из M", or the values are computed; read from the window's own
frame log, each line of which says what the status bar drew.

usage: matrix_rows.py PROGRAM FONTS PEER
"""
import shutil
import sys
import time

import window_rows as w  # noqa: E402  (reads PROGRAM, FONTS and PEER from the same arguments)
from frame_log import FRAME  # noqa: E402  (on the path window_rows sets)

SIDE = 300
# From the start to the first frame: the parse of 90,000 formulas per sheet
# once rescanned every earlier formula's row range for half a minute.
FIRST_FRAME_S = {1: 10, 3: 20}


def make_book(path, sheets):
    import openpyxl
    from openpyxl.utils import get_column_letter as letter
    book = openpyxl.Workbook()
    m = book.active
    m.title = "M"
    base = book.create_sheet("S0")
    for r in range(1, SIDE + 1):
        for c in range(1, SIDE + 1):
            m.cell(r, c, (r * 7 + c * 3) % 10 / 10)
            base.cell(r, c, (r + c) % 5)
    last = letter(SIDE)
    for k in range(1, sheets + 1):
        s = book.create_sheet("S%d" % k)
        for r in range(1, SIDE + 1):
            for c in range(1, SIDE + 1):
                s.cell(r, c, "=MMULT(S%d!A%d:%s%d,M!%s1:%s%d)" % (k - 1, r, last, r, letter(c), letter(c), SIDE))
    book.active = book.index(s)
    book.save(path)


def matrix_rows(server):
    folder = w.home()
    for sheets in (1, 3):
        path = "%s/matrix-%d.xlsx" % (folder, sheets)
        make_book(path, sheets)
        began = time.monotonic()
        log = w.logged(server, [path], folder)
        drawn = log.wait(lambda: log.frames >= 1, timeout=120)
        first = time.monotonic() - began
        shown_at = log.frames
        # What the frames drew from the first on: the progress, or nothing
        # more to compute.
        progress = None

        def seen():
            nonlocal progress
            for line in log.lines:
                if line is None or not FRAME.match(line):
                    continue
                said = line.split(" · ", 1)
                if len(said) == 1 or (said[1].startswith("Пересчёт: ") and " из " in said[1]):
                    progress = said[1].strip() if len(said) > 1 else "computed"
                    return True
            return False

        log.wait(seen, timeout=1.0)
        later = time.monotonic() - began - first
        log.end()
        w.check("a %d-sheet MMULT book: the window's first frame %.1f s after the start (at most %d)"
                % (sheets, first, FIRST_FRAME_S[sheets]),
                bool(drawn) and shown_at >= 1 and first <= FIRST_FRAME_S[sheets], (first, log.lines[-3:]))
        w.check("a %d-sheet MMULT book: «Пересчёт: N из M» or the values drawn within a second of the first frame"
                % sheets, progress is not None, (progress, "%.2f s" % later, log.lines[:3]))
    shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(w.run_rows([matrix_rows]))
