#!/usr/bin/python3
"""Big formula books made by openpyxl at test time, opened from the command
line: sheets of 300 × 300 =MMULT(a row of the sheet before, a column of M)
with no stored values. The window's first frame comes soon after the start,
and within a second of it the status bar shows the recalculation's progress
or the values are computed; read from the window's own --ax-dump.

usage: matrix_rows.py PROGRAM FONTS PEER
"""
import os
import shutil
import sys
import time

import window_rows as w  # noqa: E402  (reads PROGRAM, FONTS and PEER from the same arguments)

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
        p = w.start(server, ["--quit-after", "1000", "--ax-dump", path], folder)
        window = w.window_of(w.first_line(p, timeout=120))
        first = time.monotonic() - began
        status, out, err = w.finish(p)
        names = [m.group(2) for m in map(w.AX_NODE.match, out.splitlines()) if m]
        last = [m.group(2) for m in map(w.LAST_NODE.match, out.splitlines()) if m]
        shown = [n for n in names if n.startswith("Пересчёт: ")]
        settled = not any(n.startswith("Пересчёт") for n in last)
        w.check("a %d-sheet MMULT book: the window's first frame %.1f s after the start (at most %d)"
                % (sheets, first, FIRST_FRAME_S[sheets]),
                window is not None and status == 0 and first <= FIRST_FRAME_S[sheets], (first, status, err[-600:]))
        w.check("a %d-sheet MMULT book: the first frame shows «Пересчёт: N из M» or the values, computed a second later"
                % sheets, (bool(shown) and " из " in shown[0]) or settled and last, (shown, last[:40]))
    shutil.rmtree(folder)


if __name__ == "__main__":
    sys.exit(w.run_rows([matrix_rows]))
